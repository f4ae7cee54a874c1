#!/usr/bin/env python3
"""Makes the signed artefacts of the signature verifier's tests on the build
machine, with Debian's minisign (the reference signer), so the test program
also runs where minisign cannot (the Windows build, under wine).

    signature_fixtures.py MINISIGN OUT_DIR

OUT_DIR gets two fresh password-less key pairs (key.pub, other.pub), the
artefacts (<name>.bin) and their signatures: <name>.minisig (the BLAKE2b-512
digest signed) and <name>.legacy.minisig (the bytes themselves), by key;
<name>.<variant>.minisig for the variants below. A stamp file is written last.
"""

import hashlib
import os
import shutil
import subprocess
import sys

# name -> the artefact's bytes: pseudo-random of a fixed size, the same on
# every build (the tests change bytes at fixed offsets).
ARTEFACTS = {
    "empty": b"",
    "installer": b"installer bytes",
    "random-1": 100_000,
    "random-2": 5000,
    "random-3": 3000,
    "random-4": 1 << 20,
    "random-5": 200_000,
    "random-6": 3_000_000,
    "random-7": 3_000_000,
    "random-8": 3_000_000,
}

DEFAULT_TRUSTED = "timestamp:1700000000\tfile:artefact"
UNTRUSTED = "signature from minisign secret key"

# (artefact, variant, key, legacy, trusted comment) beyond the two by key.
VARIANTS = [
    ("installer", "other", "other", False, DEFAULT_TRUSTED),
    ("installer", "orvane-setup", "key", False, "timestamp:1700000000\tfile:orvane-setup.exe"),
    ("installer", "orvane-setup.legacy", "key", True, "timestamp:1700000000\tfile:orvane-setup.exe"),
    ("installer", "setup", "key", False, "timestamp:1700000000\tfile:setup.exe"),
    ("installer", "setup2", "key", False, "timestamp:1700000000\tfile:setup2.exe"),
]


def run(argv):
    subprocess.run(argv, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)


def main():
    minisign, out = sys.argv[1], sys.argv[2]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    for key in ("key", "other"):
        run([minisign, "-G", "-W", "-p", f"{out}/{key}.pub", "-s", f"{out}/{key}.sec"])

    def sign(name, variant, key, legacy, trusted):
        argv = [minisign, "-S", "-s", f"{out}/{key}.sec", "-m", f"{out}/{name}.bin",
                "-x", f"{out}/{name}.{variant + '.' if variant else ''}minisig",
                "-t", trusted, "-c", UNTRUSTED]
        if legacy:
            argv.append("-l")
        run(argv)

    for name, content in ARTEFACTS.items():
        if isinstance(content, int):
            content = hashlib.shake_256(name.encode()).digest(content)
        with open(f"{out}/{name}.bin", "wb") as f:
            f.write(content)
        sign(name, "", "key", False, DEFAULT_TRUSTED)
        sign(name, "legacy", "key", True, DEFAULT_TRUSTED)
    for variant in VARIANTS:
        sign(*variant)
    with open(f"{out}/stamp", "w") as f:
        f.write("done\n")


if __name__ == "__main__":
    main()
