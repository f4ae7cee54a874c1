"""Without a web view engine, orvane.exe shows the missing-engine task dialog
when it creates the main window's web view; its link opens with the shell's
default handler while the dialog stays; OK ends start-up with the fatal status
and text."""
import os

from wine_e2e import Display, RecordingBrowser, check, output_dir, wait_for, wine

FATAL_TEXT = "error while running bridge application: Could not find the webview runtime, make sure it is installed\n"
ENGINE_DOWNLOAD_PAGE = "https://developer.microsoft.com/microsoft-edge/webview2/"
# The link's place in the dialog (wine's task dialog layout): the content's
# third line, left of the text column.
LINK_OFFSET = (110, 53)
# The icon's box at the dialog's top left.
ICON_BOX = (10, 9, 28, 28)


def main():
    out = output_dir("missing_engine")
    with Display() as display, RecordingBrowser(display, out) as browser:
        program = wine(display, "orvane.exe", stdout=open(os.path.join(out, "stdout.txt"), "w"),
                       stderr=open(os.path.join(out, "stderr.txt"), "w"))
        dialog = wait_for(lambda: display.window_named("Error"), 60, "the task dialog titled Error")
        check(display.window_named("Orvane") is not None, "the main window exists behind the dialog")
        shot = os.path.join(out, "missing-engine-dialog.png")
        display.screenshot(shot)
        x, y, _, _ = display.geometry(dialog)
        red, green, blue = display.mean_colour(shot, x + ICON_BOX[0], y + ICON_BOX[1], ICON_BOX[2], ICON_BOX[3])
        check(red > 0.7 and green < 0.6 and blue < 0.6, "the dialog shows the error icon (red %.2f)" % red)
        check(program.poll() is None, "start-up waits while the dialog is shown")

        display.click(x + LINK_OFFSET[0], y + LINK_OFFSET[1])
        opened = wait_for(browser.opened, 30, "the dialog's link to reach the default browser")
        check(opened == [ENGINE_DOWNLOAD_PAGE], "the link opened with the shell's default handler: %r" % opened)
        check(program.poll() is None and display.window_named("Error") is not None,
              "the dialog stays after its link was opened")
        display.screenshot(os.path.join(out, "after-link.png"))

        # The link has the focus now: Tab moves it to OK, Return presses it.
        display.keys(dialog, "Tab", "Return")
        status = wait_for(lambda: program.poll() is not None and [program.returncode], 60, "orvane.exe to end")[0]
        check(status == 101, "start-up ended with status 101 (got %d)" % status)
        with open(os.path.join(out, "stderr.txt")) as f:
            err = f.read()
        check(err == FATAL_TEXT, "standard error is the fatal text alone: %r" % err)


if __name__ == "__main__":
    main()
