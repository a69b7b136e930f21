# Writes the page's service worker from its template: the files it keeps and
# their version, one digest of all their contents. Run by the web build
# (web.cmake) once every file of the page is in FOLDER.
set(digests "")
set(names "")
foreach(name ${FILES})
  file(SHA256 ${FOLDER}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  string(APPEND names "  '${name}',\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 ZORPA_PAGE_VERSION)
set(ZORPA_PAGE_FILES "${names}")
configure_file(${TEMPLATE} ${FOLDER}/service-worker.js @ONLY)
