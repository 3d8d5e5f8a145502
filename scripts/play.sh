#!/usr/bin/env bash
# The client in a window for a person, against the loopback test servers `make demo-online` starts:
# home's Battle matches a rated battle against the matching server's scripted opponent. The
# servers stop when the window closes, or when this script is interrupted or sent TERM.
# usage: scripts/play.sh BUILD_DIR [zorvane options...]
set -euo pipefail
build=${1:?usage: play.sh BUILD_DIR}
shift
exec bash "$(dirname "$0")/demo-online.sh" "$build" --window "$@"
