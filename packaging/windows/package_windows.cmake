# The Windows packages: an installer made with NSIS (Debian: nsis, whose makensis CPack
# runs on Linux too) and a zip of the same files, both corvane-calc-VERSION-win64. The
# installer puts the programs into Program Files\Corvane养老险计算器, adds the Start-menu
# entry "Corvane养老险计算器" and an uninstaller (also in Apps & features), and installs
# silently with /S. Included by package.cmake.
set(CPACK_GENERATOR NSIS ZIP)
# The files at the top of the package (the Debian package's /usr is not Windows').
unset(CPACK_PACKAGING_INSTALL_PREFIX)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Corvane养老险计算器")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "corvane-calc")
# A 64-bit installer (64-bit Windows runs it without WOW64; wine64 alone can run it).
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "Corvane养老险计算器")
set(CPACK_NSIS_DISPLAY_NAME "Corvane养老险计算器")
# The Start-menu entry: the window program, at the top of the installed folder.
set(CPACK_PACKAGE_EXECUTABLES "corvane-calc" "Corvane养老险计算器")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
set(CPACK_NSIS_INSTALLED_ICON_NAME "corvane-calc.exe")
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/packaging/icons/corvane-calc.ico")
set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/packaging/icons/corvane-calc.ico")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The programs go without their debugging information.
set(CPACK_STRIP_FILES ON)
