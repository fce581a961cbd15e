#!/usr/bin/env bash
# The executable carries its identity as a property list in a section of its own,
# with exactly the product name, the version and the build version.
set -euo pipefail
binary=$1
plist=$(mktemp)
trap 'rm -f "$plist"' EXIT
objcopy -O binary --only-section=.tavro_info_plist "$binary" "$plist"
text=$(tr -d '\0' <"$plist")
keys=$(grep -o '<key>[^<]*</key>' <<<"$text" | tr '\n' ' ')
expected='<key>CFBundleName</key> <key>CFBundleShortVersionString</key> <key>CFBundleVersion</key> '
if [[ "$keys" != "$expected" ]]; then
  echo "unexpected keys: $keys" >&2
  exit 1
fi
grep -q '<key>CFBundleName</key>[[:space:]]*<string>Tavro</string>' <<<"$text"
grep -q '<key>CFBundleShortVersionString</key>[[:space:]]*<string>1.0.1</string>' <<<"$text"
grep -q '<key>CFBundleVersion</key>[[:space:]]*<string>1.0.1</string>' <<<"$text"
echo "info plist ok"
