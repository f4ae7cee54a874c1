#!/usr/bin/env python3
"""Derives the application identifier from the web-app host: the host's registrable
domain written label by label in reverse order, then the label `desktop`.

The registrable domain is the public suffix plus one label, found with the Public
Suffix List when the system has it (Debian package `publicsuffix`); without the list
the last label is taken as the suffix.
"""
import sys

PSL = "/usr/share/publicsuffix/public_suffix_list.dat"


def public_suffix_len(labels):
    try:
        rules = set()
        with open(PSL, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line and not line.startswith("//"):
                    rules.add(line.split()[0])
    except OSError:
        return 1
    best = 1
    for i in range(len(labels)):
        cand = ".".join(labels[i:])
        wild = ".".join(["*"] + labels[i + 1:])
        if "!" + cand in rules:
            best = max(best, len(labels) - i - 1)
        elif cand in rules or wild in rules:
            best = max(best, len(labels) - i)
    return best


def main() -> int:
    host = sys.argv[1].strip().lower().rstrip(".")
    labels = host.split(".")
    if len(labels) < 2 or any(not l for l in labels):
        print(f"not a domain name: {host}", file=sys.stderr)
        return 1
    n = public_suffix_len(labels)
    if n >= len(labels):
        print(f"{host} is a public suffix", file=sys.stderr)
        return 1
    registrable = labels[-(n + 1):]
    print(".".join(reversed(registrable)) + ".desktop")
    return 0


if __name__ == "__main__":
    sys.exit(main())
