"""Under wine: a newer signed release that is an NSIS installer is downloaded
from the update host, verified, written to the temporary folder and started with
the passive switches and the program's arguments (/P /R /UPDATE /ARGS ...); the
program ends with status 0 and the installer replaces the installed orvane.exe."""
import os

from wine_update import NEW_PROGRAM, check, main, wait_for


def case(world):
    record = os.path.join(world.drive_c, "nsis-command-line.txt")
    installer = world.nsis_installer(world.windows_path(record))
    world.serve("windows-x86_64-nsis", installer, world.sign(installer))

    status, output = world.run_program(["--from-e2e", "two words"])
    check(status == 0, "the program ends with status 0 after the hand-off", f"status {status}\n{output[-2000:]}")
    check("pre-exit clean-up" in output, "the pre-exit clean-up ran before the launch")
    wait_for(lambda: os.path.exists(record), 60, "the installer's record of its command line")
    world.finish_wine()
    with open(record, encoding="utf-8", errors="replace") as f:
        command_line = f.read()
    folders = world.installer_folders()
    check(len(folders) == 1, f"one working folder in the temporary folder ({folders})")
    installer_file = os.path.join(folders[0], "Orvane-1.4.0-installer.exe")
    check(os.path.exists(installer_file), "the installer was written as Orvane-1.4.0-installer.exe")
    program, _, parameters = command_line.partition('" ' if command_line.startswith('"') else " ")
    check(program.strip('"').endswith("\\Orvane-1.4.0-installer.exe"), f"the installer itself was started ({program})")
    check(parameters == "/P /R /UPDATE /ARGS --from-e2e two words",
          f"the installer got the passive switches and the program's arguments, unquoted ({parameters!r})")
    check(world.program_bytes() == NEW_PROGRAM, "the installer replaced the installed orvane.exe")

    reqs = {r["path"]: dict((k.lower(), v) for k, v in r["headers"]) for r in world.requests()}
    check(reqs["/api/desktop/update"]["user-agent"] == "bridge-plugin-updater/2.10.1", "the check's user agent")
    check(reqs["/api/desktop/update"]["accept"] == "application/json", "the check asks for JSON")
    check(reqs["/files/Orvane_1.4.0_x64-setup.exe"]["accept"] == "application/octet-stream",
          "the download asks for bytes")


main(case)
