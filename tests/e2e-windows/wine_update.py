"""The update cases under wine: a fresh wine prefix with an installed
C:\\Program Files\\Orvane\\orvane.exe (the Windows build's start-up update
routine, tests/e2e-windows/startup_update_runner.cpp), the loopback update host
(tests/servers/update_server.py on port 443 of the test host, run here on the
Linux side), release artefacts built in the test by makensis (Target
amd64-unicode) and wixl (-a x64), and signatures made by scripts/sign-release
with Debian's minisign. Every case runs inside tests/harness/isolated
--display --host app.orvane.test (a driver started outside it starts itself
again in there): the test CA is in the system's trust bundle there, which
wine's certificate store (its LocalMachine Root store) takes in.

    python3 <case>.py [RUNNER_EXE]

RUNNER_EXE defaults to the runner of $ORVANE_BINARY_DIR (build-windows/).
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BINARY_DIR = os.environ.get("ORVANE_BINARY_DIR", os.path.join(SOURCE_DIR, "build-windows"))
HOST = os.environ.get("ORVANE_WEBAPP_HOST", "app.orvane.test")
ISOLATED = os.path.join(SOURCE_DIR, "tests", "harness", "isolated")
DEV_KEY = os.path.join(SOURCE_DIR, "tests", "keys", "dev.key")
SIGN_RELEASE = os.path.join(SOURCE_DIR, "scripts", "sign-release")
# What the new release's orvane.exe holds: the installers put it in place of the
# installed program, so its bytes show that the replacement happened.
NEW_PROGRAM = b"MZ Orvane 1.4.0, installed by the update\n"


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


def check(cond, text, detail=""):
    """Passes `text`, or fails with it and `detail` (what was seen instead)."""
    if not cond:
        fail(text + ("\n" + detail if detail else ""))
    print("ok: " + text, flush=True)


def run_windows(args, env, timeout):
    """Runs a Windows program under wine; its exit status and output (standard
    output, then standard error). The output goes through a file, not a pipe:
    the wineserver that wine starts inherits the program's standard streams and
    stays some seconds after it, and a pipe would keep the caller waiting for it."""
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        proc = subprocess.run(["wine", *args], env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                              timeout=timeout)
        out.seek(0)
        err.seek(0)
        return proc.returncode, out.read(), err.read()


def wait_for(predicate, timeout, what):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.2)
    fail("timed out waiting for " + what)


class WineWorld:
    """A wine prefix of its own, the installed program and the update host."""

    def __init__(self, runner):
        self.work = tempfile.mkdtemp(prefix="orvane-wine-update-")
        self.env = dict(os.environ, WINEPREFIX=os.path.join(self.work, "prefix"), WINEDEBUG="-all",
                        ORVANE_LOG="debug")
        self.env.pop("SSL_CERT_FILE", None)  # the Windows side has its own store
        self.server = None
        subprocess.run(["wineboot", "-i"], env=self.env, check=True, capture_output=True, timeout=180)
        self.drive_c = os.path.join(self.env["WINEPREFIX"], "drive_c")
        self.install_dir = os.path.join(self.drive_c, "Program Files", "Orvane")
        os.makedirs(self.install_dir, exist_ok=True)
        self.program = os.path.join(self.install_dir, "orvane.exe")
        shutil.copyfile(runner, self.program)
        with open(self.program, "rb") as f:
            self.installed = f.read()
        self.new_program = os.path.join(self.work, "new-orvane.exe")
        with open(self.new_program, "wb") as f:
            f.write(NEW_PROGRAM)
        self.files = os.path.join(self.work, "files")
        os.makedirs(self.files)

    # --- release artefacts --------------------------------------------------------

    def nsis_installer(self, record):
        """An NSIS installer that writes its command line to `record` (a Windows
        path) and puts the new orvane.exe in place of the installed one, retrying
        while the program that started it is still ending."""
        script = os.path.join(self.work, "installer.nsi")
        out = os.path.join(self.files, "Orvane_1.4.0_x64-setup.exe")
        with open(script, "w") as f:
            f.write(f"""Unicode true
Target amd64-unicode
Name "Orvane"
OutFile "{out}"
RequestExecutionLevel user
SilentInstall silent
Section
  FileOpen $0 "{record}" w
  FileWrite $0 $CMDLINE
  FileClose $0
  SetOutPath "$PROGRAMFILES64\\Orvane"
  SetOverwrite try
  StrCpy $1 0
  again:
    ClearErrors
    File "/oname=orvane.exe" "{self.new_program}"
    IfErrors 0 done
    IntOp $1 $1 + 1
    IntCmp $1 100 done
    Sleep 100
    Goto again
  done:
SectionEnd
""")
        subprocess.run(["makensis", "-V2", script], check=True, capture_output=True, timeout=120)
        return out

    def msi_package(self):
        """A Windows Installer package that installs the new orvane.exe into
        Program Files\\Orvane (over the installed one: REINSTALLMODE amus) and
        records the AUTOLAUNCHAPP and LAUNCHAPPARGS properties it was given in
        HKCU\\Software\\OrvaneUpdateTest."""
        wxs = os.path.join(self.work, "package.wxs")
        out = os.path.join(self.files, "Orvane_1.4.0_x64_en-US.msi")
        with open(wxs, "w") as f:
            f.write(f"""<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Orvane" Language="1033" Version="1.4.0" Manufacturer="Orvane"
           UpgradeCode="6f0f6c8e-3b8e-4d57-9a4e-5e1f5b0f2a11">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine"/>
    <Media Id="1" Cabinet="orvane.cab" EmbedCab="yes"/>
    <Property Id="REINSTALLMODE" Value="amus"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFiles64Folder">
        <Directory Id="INSTALLDIR" Name="Orvane">
          <Component Id="Program" Guid="0b7b8f0e-6a2c-4f4e-8d7e-2c9a4b1d3e55" Win64="yes">
            <File Id="OrvaneExe" Name="orvane.exe" Source="{os.path.basename(self.new_program)}" KeyPath="yes"/>
            <RegistryValue Root="HKCU" Key="Software\\OrvaneUpdateTest" Name="AutoLaunchApp"
                           Type="string" Value="[AUTOLAUNCHAPP]"/>
            <RegistryValue Root="HKCU" Key="Software\\OrvaneUpdateTest" Name="LaunchAppArgs"
                           Type="string" Value="[LAUNCHAPPARGS]"/>
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Main" Level="1">
      <ComponentRef Id="Program"/>
    </Feature>
  </Product>
</Wix>
""")
        # wixl reads a File's Source relative to the folder it runs in.
        subprocess.run(["wixl", "-a", "x64", "-o", out, wxs], cwd=self.work, check=True, capture_output=True,
                       timeout=120)
        return out

    @staticmethod
    def sign(path, key=DEV_KEY):
        out = subprocess.run([SIGN_RELEASE, key, path, "1.4.0"], check=True, capture_output=True, text=True)
        return out.stdout.strip()

    def other_key(self):
        pub, key = os.path.join(self.work, "other.pub"), os.path.join(self.work, "other.key")
        subprocess.run(["minisign", "-G", "-W", "-p", pub, "-s", key], check=True, capture_output=True)
        return key

    # --- the update host ----------------------------------------------------------

    def serve(self, platform_key, artefact, signature):
        """The update host offering release 1.4.0 under `platform_key`."""
        url = f"https://{HOST}/files/{os.path.basename(artefact)}"
        routes = {"/api/desktop/update": {"json": {
            "version": "1.4.0", "notes": "Better things", "pub_date": "2026-12-01T10:00:00Z",
            "platforms": {platform_key: {"url": url, "signature": signature}}}}}
        table = os.path.join(self.work, "routes.json")
        with open(table, "w") as f:
            json.dump(routes, f)
        self.server = subprocess.Popen(
            [sys.executable, os.path.join(SOURCE_DIR, "tests", "servers", "update_server.py"), "--port", "443",
             "--routes", table, "--root", self.files, "--watch-stdin"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if not self.server.stdout.readline().strip():
            fail("the update host did not start")

    def requests(self):
        import ssl
        import urllib.request
        ctx = ssl.create_default_context(cafile=os.path.join(os.environ["ORVANE_TEST_CA_DIR"], "ca.pem"))
        with urllib.request.urlopen(f"https://{HOST}/__requests", context=ctx, timeout=10) as reply:
            return json.load(reply)

    # --- the program --------------------------------------------------------------

    def run_program(self, args, timeout=120):
        """Runs the installed orvane.exe under wine; its exit status and output."""
        status, out, err = run_windows([self.program, *args], self.env, timeout)
        return status, out + err

    def finish_wine(self, timeout=120):
        """Waits until every program of the prefix (an installer) has ended."""
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=timeout)

    def windows_path(self, linux_path):
        return "C:\\" + os.path.relpath(linux_path, self.drive_c).replace("/", "\\")

    def installer_folders(self):
        return glob.glob(os.path.join(self.drive_c, "users", "*", "Temp", "Orvane-1.4.0-updater-*"))

    def program_bytes(self):
        with open(self.program, "rb") as f:
            return f.read()

    def registry_value(self, name):
        _, out, _ = run_windows(["reg", "query", "HKCU\\Software\\OrvaneUpdateTest", "/v", name], self.env, 60)
        for line in out.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[0] == name:
                return parts[2] if len(parts) == 3 else ""
        return None

    def close(self):
        if self.server:
            self.server.terminate()
            self.server.wait(10)
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        shutil.rmtree(self.work, ignore_errors=True)


def in_test_world():
    """Starts this driver again inside the isolated test world (loopback network,
    the test host name, the test CA, an Xvfb display) unless it runs there."""
    if not os.environ.get("ORVANE_TEST_CA_DIR"):
        sys.stdout.flush()
        os.execv(ISOLATED, [ISOLATED, "--display", "--host", HOST, "--", sys.executable, *sys.argv])


def program_argument(default_name):
    """The Windows program a driver runs: its argument, or the build folder's."""
    if len(sys.argv) > 2:
        print(sys.modules["__main__"].__doc__, file=sys.stderr)
        sys.exit(2)
    program = sys.argv[1] if len(sys.argv) == 2 else os.path.join(BINARY_DIR, "tests", "e2e-windows", default_name)
    if not os.path.exists(program):
        fail(f"no {program}: build the Windows build first (scripts/build-windows)")
    return program


def main(case):
    in_test_world()
    world = WineWorld(program_argument("orvane_startup_update_runner.exe"))
    try:
        case(world)
    finally:
        world.close()
