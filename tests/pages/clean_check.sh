#!/bin/sh
# Every build folder the Makefile makes beside the build folder, the build
# folder itself and the browser tests' npm packages are among what make clean
# removes, so a new build kind cannot be left behind by it.
source_dir=$1
removed=" $(make -s -n -C "$source_dir" clean BUILD=b | tr '\n' ' ') "
made="b tests/web/node_modules $(grep -o '$(BUILD)-[a-z0-9]*' "$source_dir/Makefile" | sed 's/^[$](BUILD)/b/' | sort -u)"
left=""
for folder in $made; do
  case "$removed" in
    *" $folder "*) ;;
    *) left="$left $folder" ;;
  esac
done
if [ -n "$left" ]; then
  echo "make clean leaves:$left"
  exit 1
fi
