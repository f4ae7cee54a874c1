"""Under wine: a newer signed release that is a Windows Installer package (built
by wixl) is downloaded, verified, written as Orvane-1.4.0-installer.msi and
handed to msiexec.exe with /i, /passive, /promptrestart, AUTOLAUNCHAPP=True and
the program's arguments in LAUNCHAPPARGS; the program ends with status 0 and the
package replaces the installed orvane.exe."""
import os

from wine_update import NEW_PROGRAM, check, main, wait_for


def case(world):
    package = world.msi_package()
    # The package is offered under the plain key: the fallback platform.
    world.serve("windows-x86_64", package, world.sign(package))

    status, output = world.run_program(["--from-e2e", "two words"])
    check(status == 0, "the program ends with status 0 after the hand-off", f"status {status}\n{output[-2000:]}")
    wait_for(lambda: world.program_bytes() == NEW_PROGRAM, 120, "msiexec to replace orvane.exe")
    world.finish_wine()
    check(world.program_bytes() == NEW_PROGRAM, "the package replaced the installed orvane.exe")
    folders = world.installer_folders()
    check(len(folders) == 1 and os.path.exists(os.path.join(folders[0], "Orvane-1.4.0-installer.msi")),
          f"the package was written as Orvane-1.4.0-installer.msi ({folders})")
    check(world.registry_value("AutoLaunchApp") == "True", "the package was given AUTOLAUNCHAPP=True")
    # The parameter text was LAUNCHAPPARGS="--from-e2e ""two words""" (the unit tests of
    # the installer command hold it to the letter). Windows' msiexec reads each doubled
    # quote in a quoted value as one quote; wine 8's msiexec drops them, so here the
    # value arrives without the quotes around the argument with the blank.
    launch_args = world.registry_value("LaunchAppArgs")
    check(launch_args == "--from-e2e two words",
          f"LAUNCHAPPARGS carries the program's arguments as wine reads them ({launch_args!r})")


main(case)
