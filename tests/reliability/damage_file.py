#!/usr/bin/env python3
"""Damages one file of a Data/ copy in place, deterministically.

  damage_file.py truncate PATH BYTES      keep the first BYTES bytes
  damage_file.py flip PATH SEED COUNT     xor COUNT random bytes (seeded)
  damage_file.py garbage PATH SEED BYTES  replace by BYTES random bytes (seeded)

A symbolic link (the copies are link farms) is replaced by a real file, so the
generated original is never touched.
"""
import os
import random
import sys


def main():
    action, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        data = bytearray(f.read())
    if action == "truncate":
        data = data[: int(sys.argv[3])]
    elif action == "flip":
        rng = random.Random(int(sys.argv[3]))
        for _ in range(int(sys.argv[4])):
            at = rng.randrange(len(data))
            data[at] ^= rng.randrange(1, 256)
    elif action == "garbage":
        rng = random.Random(int(sys.argv[3]))
        data = bytearray(rng.randrange(256) for _ in range(int(sys.argv[4])))
    else:
        sys.exit("unknown action " + action)
    if os.path.islink(path):
        os.unlink(path)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
