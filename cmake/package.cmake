# The Debian package, written by `cpack` in the release tree (scripts/package.sh):
# creavelt_<version>_<arch>.deb. Its version is project()'s, the one the window's status bar
# and `creavelt-cli --version` show.
set(CREAVELT_MAINTAINER "Sviluppatori creavelt <sviluppo@creavelt.invalid>"
    CACHE STRING "Maintainer of the Debian package (name <address>)")
string(REGEX REPLACE " *<.*" "" CREAVELT_MAINTAINER_NAME "${CREAVELT_MAINTAINER}")

add_subdirectory(packaging)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME creavelt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${CREAVELT_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "converts sales documents and bank movements into VELT import files\n"
  "creavelt reads an accounting client's sales documents or bank movements\n"
  "(another invoicing program's database, workbooks, export files, folders of\n"
  "electronic invoices, bank statements) for a chosen period and writes the\n"
  "import files of the accounting product VELT: FT.DAT, FATTCOGE.TXT and INPA,\n"
  "with the VAT summary FT.PDF.\n"
  "\n"
  "The window (Creazione File VELT) and the command creavelt-cli run the\n"
  "same conversions. Both speak Italian.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
# Libraries linked in come from dpkg-shlibdeps; these are loaded at run time, which linking
# cannot show: the Qt database drivers (the settings database is SQLite, SQL Server and
# other sources are reached through ODBC and FreeTDS), the fonts of the window and FT.PDF,
# and Qt's Italian texts for its own dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6sql6-odbc, tdsodbc, fonts-open-sans, fonts-dejavu-core, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Packaging takes what scripts/package.sh built (the two programs and the generated files),
# not the release tree's tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
