#!/usr/bin/env bash
# End to end against a real Dire Wolf modem; see tests/e2e/direwolf-e2e.sh.
exec "$(dirname "$0")/../tests/e2e/direwolf-e2e.sh" "$@"
