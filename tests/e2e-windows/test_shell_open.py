"""`plugin:shell|open`'s Windows opener (ShellExecuteExW) starts the handler
registered for the address's kind with exactly the address. There is no web
view to send the command from, so orvane_shell_open_probe.exe calls the shell
plugin's opener as the command does."""
import subprocess

from wine_e2e import Display, RecordingBrowser, check, output_dir, wait_for, wine

# Addresses that wine's browser helper passes on unchanged. It rewrites some
# on its way (a blank becomes %20, quotes are lost to the "%1" of the command
# line, %41 becomes A), which is the helper's doing, not the opener's.
ADDRESSES = [
    "https://app.orvane.test/home?tab=2&q=ü#section",
    "http://example.test/path/it's;a=b,c",
    "https://東京.example/パス",
    "https://example.test/a%20b?x=%2F",
    "mailto:ana@example.test?subject=Hola",
]


def main():
    out = output_dir("shell_open")
    with Display() as display, RecordingBrowser(display, out) as browser:
        probe = wine(display, "orvane_shell_open_probe.exe", *ADDRESSES, stdout=subprocess.PIPE,
                     stderr=subprocess.PIPE, text=True, encoding="utf-8")
        stdout, stderr = probe.communicate(timeout=120)
        check(probe.returncode == 0, "every address was opened (%s%s)" % (stdout, stderr))
        check(stdout.splitlines() == ["opened " + a for a in ADDRESSES], "the opener reported each in turn")
        # The handler runs on after the opener has returned.
        opened = wait_for(lambda: len(browser.opened()) >= len(ADDRESSES) and browser.opened(), 30,
                          "the handler to record every address")
        check(opened == ADDRESSES, "the handler received exactly each address, one argument each: %r" % opened)


if __name__ == "__main__":
    main()
