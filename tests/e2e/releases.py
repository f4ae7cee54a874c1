"""Release artefacts for the update tests: a ZIP holding an executable
"installer" script that records its arguments, and minisign signatures made by
scripts/sign-release (Debian's minisign, the release's version in the trusted
comment) with the development key or a throw-away one."""
import base64
import os
import stat
import subprocess
import tempfile
import zipfile

from harness import SOURCE_DIR

DEV_KEY = os.path.join(SOURCE_DIR, "tests", "keys", "dev.key")
SIGN_RELEASE = os.path.join(SOURCE_DIR, "scripts", "sign-release")


class Releases:
    def __init__(self, prefix):
        self.work = tempfile.mkdtemp(prefix=prefix)
        self.record = os.path.join(self.work, "installer-argv")  # written by the installer script

    def release_zip(self, name):
        path = os.path.join(self.work, name)
        with zipfile.ZipFile(path, "w") as z:
            info = zipfile.ZipInfo("Orvane_1.4.0_x64-setup.exe")
            info.external_attr = (stat.S_IFREG | 0o755) << 16
            z.writestr(info, f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{self.record}'\n")
        return path

    def other_key(self):
        """A fresh key pair the program does not trust; returns the secret key's path."""
        pub, key = os.path.join(self.work, "other.pub"), os.path.join(self.work, "other.key")
        if not os.path.exists(key):
            subprocess.run(["minisign", "-G", "-W", "-p", pub, "-s", key], check=True, capture_output=True)
        return key

    @staticmethod
    def sign(path, key=DEV_KEY, version="1.4.0"):
        """The manifest's `signature` text for `path`: signed by scripts/sign-release
        for `version`, or with version=None by plain minisign (its own trusted
        comment, which names no version)."""
        if version is None:
            subprocess.run(["minisign", "-S", "-s", key, "-m", path], check=True, capture_output=True)
            with open(path + ".minisig", "rb") as f:
                return base64.b64encode(f.read()).decode()
        out = subprocess.run([SIGN_RELEASE, key, path, version], check=True, capture_output=True, text=True)
        return out.stdout.strip()
