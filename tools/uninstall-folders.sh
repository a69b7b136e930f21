#!/bin/sh
# make uninstall, once the installed files are gone: removes the folders they
# leave empty. Standard input is the install's list of files, DESTDIR and
# PREFIX the arguments. The game's own folders always go. Below a DESTDIR,
# a staging tree, every folder the install made goes too, up to the prefix
# itself; on a real system the shared folders (share/applications, the icon
# theme, the manual's sections) stay, since other software installs there and
# expects them. rmdir refuses a folder that still holds anything, so nothing
# that is not the game's is ever removed.
set -u
destdir=$1
prefix=${2%/}

# Every folder of a listed file and its parents below the prefix, the
# deepest first.
while IFS= read -r file; do
  folder=${file%/*}
  while [ "${folder#"$prefix"/}" != "$folder" ]; do
    echo "$folder"
    folder=${folder%/*}
  done
done | sort -ru | while IFS= read -r folder; do
  case ${folder#"$prefix"/} in
    share/games/zorpa | share/games/zorpa/* | lib/games/zorpa | share/doc/zorpa) ;;
    *) [ -n "$destdir" ] || continue ;;
  esac
  rmdir "$destdir$folder" 2>/dev/null
done
exit 0
