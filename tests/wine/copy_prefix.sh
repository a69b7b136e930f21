#!/bin/sh
# A private prefix from the booted one, in a moment: the system files are
# shared by hard links (nothing writes them), the registry, which wineserver
# rewrites in place, is copied.
#   copy_prefix.sh TEMPLATE PREFIX
set -eu
template=$1 prefix=$2
cp -al "$template" "$prefix"
for hive in system.reg user.reg userdef.reg; do
  rm -f "$prefix/$hive"
  cp "$template/$hive" "$prefix/$hive"
done
