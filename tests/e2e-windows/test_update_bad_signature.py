"""Under wine: a newer release whose signature was made with another key is
downloaded and refused; nothing is written to the temporary folder, no installer
starts, the installed orvane.exe stays, and the program would run on (the
routine ends without a hand-off)."""
import os

from wine_update import check, main


def case(world):
    record = os.path.join(world.drive_c, "nsis-command-line.txt")
    installer = world.nsis_installer(world.windows_path(record))
    world.serve("windows-x86_64-nsis", installer, world.sign(installer, world.other_key()))

    status, output = world.run_program(["--from-e2e"])
    check(status == 3 and "the routine ended without a hand-off" in output,
          "the routine ends without a hand-off: the program would run on", f"status {status}\n{output[-2000:]}")
    check("The signature was created with a different key than the one provided" in output,
          "the download failed on the signature's key")
    world.finish_wine()
    check(not os.path.exists(record), "no installer was started")
    check(world.installer_folders() == [], "nothing was written to the temporary folder")
    check(world.program_bytes() == world.installed, "the installed orvane.exe is unchanged")
    paths = [r["path"] for r in world.requests()]
    check("/files/Orvane_1.4.0_x64-setup.exe" in paths, "the artefact was downloaded before it was refused")


main(case)
