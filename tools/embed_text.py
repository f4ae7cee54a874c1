#!/usr/bin/env python3
"""Writes BASE.h and BASE.cpp holding text files as C++ constants.

usage: embed_text.py BASE NAME FILE [NAME FILE]...
Each NAME becomes `extern const char NAME[]` and `extern const std::size_t NAME_size`
in namespace orvane::embedded. The content is emitted as byte values, so any text
(quotes, backslashes, non-ASCII) survives unchanged.
"""
import os
import sys


def main() -> int:
    base, rest = sys.argv[1], sys.argv[2:]
    if len(rest) % 2:
        print("embed_text.py: NAME FILE pairs expected", file=sys.stderr)
        return 2
    pairs = list(zip(rest[0::2], rest[1::2]))
    header_name = os.path.basename(base) + ".h"
    h = ["#pragma once", "// Generated from the embedded text files; do not edit.", "#include <cstddef>", "",
         "namespace orvane::embedded {"]
    c = [f'#include "{header_name}"', "", "namespace orvane::embedded {"]
    for name, path in pairs:
        with open(path, "rb") as f:
            data = f.read()
        h.append(f"extern const char {name}[];")
        h.append(f"extern const std::size_t {name}_size;")
        body = ",".join(str(b) for b in data + b"\0")
        c.append(f"alignas(8) const char {name}[] = {{{body}}};")
        c.append(f"const std::size_t {name}_size = {len(data)};")
    h.append("}  // namespace orvane::embedded")
    c.append("}  // namespace orvane::embedded")
    os.makedirs(os.path.dirname(base) or ".", exist_ok=True)
    for path, lines in ((base + ".h", h), (base + ".cpp", c)):
        text = "\n".join(lines) + "\n"
        try:
            with open(path) as f:
                if f.read() == text:
                    continue
        except OSError:
            pass
        with open(path, "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
