#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tavrolin.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
exec build/app/tavrolin
