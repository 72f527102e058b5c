#!/usr/bin/env python3
"""install-packages.sh waits while another apt holds apt's locks, and says so.

An apt of its own (APT_CONFIG: empty package lists, an empty dpkg status, no
sources) whose two locks this test holds for a while, as another apt would:
first the package lists' lock, then dpkg's front-end lock. The script must be
still waiting when each is let go, name each lock once, and then go on to the
install, which fails for the package that exists nowhere.
"""
import fcntl
import os
import subprocess
import sys
import tempfile
import time

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "install-packages.sh")
HELD_SECONDS = 3


def apt_root(root):
    for folder in ("dpkg/updates", "lists/partial", "cache/archives/partial", "parts"):
        os.makedirs(os.path.join(root, folder))
    open(os.path.join(root, "dpkg/status"), "w").close()
    open(os.path.join(root, "sources.list"), "w").close()
    config = os.path.join(root, "apt.conf")
    with open(config, "w") as out:
        for key, value in (("Dir::State::status", "dpkg/status"), ("Dir::State::Lists", "lists"),
                           ("Dir::Cache", "cache"), ("Dir::Etc::sourcelist", "sources.list"),
                           ("Dir::Etc::sourceparts", "parts")):
            out.write('%s "%s";\n' % (key, os.path.join(root, value)))
    return config


def held(path):
    lock = open(path, "w")
    fcntl.lockf(lock, fcntl.LOCK_EX)  # apt's locks are fcntl locks
    return lock


def main():
    if os.geteuid() != 0:
        print("skipped: the script installs only as root")
        return 77
    with tempfile.TemporaryDirectory() as root:
        env = dict(os.environ, APT_CONFIG=apt_root(root), TIEBA_APT_LOCK_TIMEOUT="60")
        lists_lock = held(os.path.join(root, "lists/lock"))
        dpkg_lock = held(os.path.join(root, "dpkg/lock-frontend"))
        script = subprocess.Popen(["sh", SCRIPT, "tieba-cai-no-such-package"], env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        failures = []
        for lock in (lists_lock, dpkg_lock):
            time.sleep(HELD_SECONDS)
            if script.poll() is not None:
                failures.append("ended while %s was held" % lock.name)
            lock.close()
        output, _ = script.communicate(timeout=120)
        for lock in (lists_lock, dpkg_lock):
            said = [line for line in output.splitlines()
                    if line.startswith("waiting for apt's lock, at most 60 s: Could not get lock " +
                                       lock.name)]
            if len(said) != 1:
                failures.append("said %d times that it waits for %s" % (len(said), lock.name))
        if "Unable to locate package tieba-cai-no-such-package" not in output:
            failures.append("did not go on to the install")
        if script.returncode == 0:
            failures.append("installed a package that exists nowhere")
        for failure in failures:
            print("FAILED: " + failure)
        print(output)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
