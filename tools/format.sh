#!/bin/sh
# Lays out every C++ file of the tree as .clang-format says (make format), or
# with --check changes nothing and fails on any file that is out of shape, so
# make test keeps the tree as make format leaves it. Answers 77 (a skip) where
# there is no formatter or no git checkout to list the files.
cd "$(dirname "$0")/.." || exit 1
if ! command -v clang-format-14 >/dev/null 2>&1; then
  echo "clang-format-14 is not installed"
  exit 77
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "not a git checkout: no list of the tree's files"
  exit 77
fi
if [ "$1" = --check ]; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror --style=file
else
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 -i --style=file
fi
