#!/usr/bin/env python3
"""check-sources.sh finds the Windows build's upstream tarballs or says why not.

A folder of the test's own stands for $TIEBA_SOURCES: each tarball that
build-deps.sh's LOCAL names, made of a few bytes, with a SHA256SUMS that
matches it, or lacks it, or names another hash. The script must pass the
first and fail the others with the line that names the cause.
"""
import hashlib
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "windows", "check-sources.sh")


def local_tarballs():
    with open(os.path.join(HERE, "windows", "build-deps.sh")) as script:
        local = re.search(r'^LOCAL="\n(.*?)^"', script.read(), re.S | re.M).group(1)
    return [line.split()[2] for line in local.splitlines() if len(line.split()) == 3]


def run(sources, *args):
    env = dict(os.environ, TIEBA_SOURCES=sources)
    done = subprocess.run(["sh", SCRIPT, *args], env=env, capture_output=True, text=True)
    return done.returncode, done.stderr


def main():
    tarballs = local_tarballs()
    failures = []

    def expect(what, got, status, said):
        if got[0] != status or said not in got[1]:
            failures.append("%s: status %d, said %r" % (what, got[0], got[1]))

    with tempfile.TemporaryDirectory() as sources:
        expect("no folder", run(os.path.join(sources, "none")), 1, "(set TIEBA_SOURCES)")
        sums = ""
        for name in tarballs:
            with open(os.path.join(sources, name), "wb") as out:
                out.write(name.encode())
            sums += "%s *%s\n" % (hashlib.sha256(name.encode()).hexdigest(), name)
        expect("no SHA256SUMS", run(sources), 1, "no %s and SHA256SUMS in" % tarballs[0])
        with open(os.path.join(sources, "SHA256SUMS"), "w") as out:
            out.write(sums.replace(sums[:8], "00000000", 1))
        expect("another hash", run(sources), 1, "SHA256SUMS says 00000000")
        with open(os.path.join(sources, "SHA256SUMS"), "w") as out:
            out.write(sums)
        expect("matching", run(sources), 0, "")
        with tempfile.TemporaryDirectory() as copy:
            expect("copied", run(sources, tarballs[0], copy), 0, "")
            if not os.path.isfile(os.path.join(copy, tarballs[0])):
                failures.append("copied: no copy in the folder")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
