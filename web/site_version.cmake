# Writes the site's sw.js from its template (web/sw.js): the site's version, a hash of every file
# of the site and of the template, and each file's own hash. Run by every build once the site's
# files are made; sw.js is written again only when it changes.
#   cmake -DSITE=DIR -DFILES=a,b,c -DTEMPLATE=sw.js -P site_version.cmake
string(REPLACE "," ";" names "${FILES}")
file(SHA256 ${TEMPLATE} all)
set(SITE_FILES "{")
foreach(name ${names})
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND all " ${name} ${hash}")
  string(APPEND SITE_FILES "\n    '${name}': '${hash}',")
endforeach()
string(APPEND SITE_FILES "\n}")
string(SHA256 SITE_VERSION "${all}")
string(SUBSTRING ${SITE_VERSION} 0 16 SITE_VERSION)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
