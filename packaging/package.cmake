# The Debian package: what `cmake --install` installs, under /usr, stripped, with its
# dependencies read from the binaries by dpkg-shlibdeps. scripts/package.sh runs cpack.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillmor maintainers")
set(CPACK_PACKAGE_CONTACT "Quillmor maintainers <maintainers@users.noreply.c-seed-6a59f458.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copy Taobao and Tmall listings into Taobao Assistant CSV files")
# Lines within 80 columns, as dpkg shows them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Quillmor gathers Taobao and Tmall item addresses (one item, a shop category\n"
  "or a whole shop) into a list, then copies every listed item through the open\n"
  "platform's gateway into a CSV file in the import format of Taobao Assistant\n"
  "4.X or 5.X, with every picture in a folder beside it.\n"
  "\n"
  "The package holds the desktop program (Qt 6, in Chinese) and the\n"
  "command-line program quillmor-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library names them: without the platform plugins no window opens.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The window's Chinese text, Qt's own dialogs in Chinese, links and files opened in their programs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei, qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
