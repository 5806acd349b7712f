#!/usr/bin/env bash
# Builds everything (plug-ins, tests, benchmarks) and runs the whole test suite through CTest.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
configure
build
cd "$EFFERVO_BUILD"
ctest --output-on-failure --timeout 600
