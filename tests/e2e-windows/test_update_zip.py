"""Under wine: a newer signed release that is a ZIP archive with an NSIS installer
inside (in a sub-folder there is a decoy) is unpacked into the working folder by
absolute paths, since Windows has no current directory per thread; the installer
at the archive's top level is started with the passive switches and replaces the
installed orvane.exe."""
import os
import zipfile

from wine_update import NEW_PROGRAM, check, main, wait_for


def case(world):
    record = os.path.join(world.drive_c, "nsis-command-line.txt")
    installer = world.nsis_installer(world.windows_path(record))
    archive = os.path.join(world.files, "Orvane_1.4.0_x64-setup.nsis.zip")
    with zipfile.ZipFile(archive, "w") as z:
        z.writestr("notes/readme.exe", b"MZ not the installer: it is not at the top level")
        z.write(installer, "Orvane_1.4.0_x64-setup.exe")
    world.serve("windows-x86_64-nsis", archive, world.sign(archive))

    status, output = world.run_program(["--from-e2e"])
    check(status == 0, "the program ends with status 0 after the hand-off", f"status {status}\n{output[-2000:]}")
    wait_for(lambda: os.path.exists(record), 60, "the installer's record of its command line")
    world.finish_wine()
    folders = world.installer_folders()
    check(len(folders) == 1, "one working folder in the temporary folder", str(folders))
    unpacked = sorted(os.path.relpath(os.path.join(d, f), folders[0]) for d, _, fs in os.walk(folders[0]) for f in fs)
    check(unpacked == ["Orvane_1.4.0_x64-setup.exe", "notes/readme.exe"],
          "the archive was unpacked inside the working folder, folders kept", str(unpacked))
    with open(record, encoding="utf-8", errors="replace") as f:
        command_line = f.read()
    check(command_line.startswith('"' + world.windows_path(folders[0]) + "\\Orvane_1.4.0_x64-setup.exe\""),
          "the top-level installer of the archive was started", command_line)
    check(command_line.endswith(" /P /R /UPDATE /ARGS --from-e2e"), "with the passive switches", command_line)
    check(world.program_bytes() == NEW_PROGRAM, "the installer replaced the installed orvane.exe")


main(case)
