# The Debian package: scripts/hollowmere package, or cpack -G DEB in a build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hollowmere)
set(CPACK_PACKAGE_VENDOR Quillfern)
set(CPACK_PACKAGE_CONTACT "Quillfern <support@quillfern.net>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find and remove empty folders")
set(CPACK_PACKAGE_DESCRIPTION
"Hollowmere finds the empty folders below the folders you pick and removes
the ones you tick, safely, through the trash. A folder counts as empty when
its whole tree holds no file; folders whose files are all zero bytes long
can count as empty too. Just before each folder goes its tree is checked
again, so a file that arrived since the scan is never lost.
.
The package holds the desktop program and hollowmere-scan, which runs the
same search from the command line, for scripts and big trees.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from the binaries (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Start-up draws Arial's metric twin when Arial is missing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
