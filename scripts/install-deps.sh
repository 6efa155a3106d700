#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is
# missing (unicode-data: the Unicode character database that the tests check
# the upper-case table against; strace: the tests that make system calls
# fail on purpose).
set -euo pipefail
"$(dirname "$0")/install-missing.sh" cmake ninja-build g++ pkg-config libtinyxml-dev zlib1g-dev libgtest-dev \
    googletest openssl coreutils unicode-data strace
