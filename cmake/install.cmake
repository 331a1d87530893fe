# Install rules and the Debian package.
#
# `cmake --install BUILD --prefix FOLDER` fills a program folder: the shop's programs, the Qt
# translation the till loads, and an empty shop database 数据库.mdb made only when no file is
# there. Config.ini and the database are the shop's own: no rule ever writes over them.
#
# `cpack -G DEB` (in BUILD) makes corvane_VERSION_ARCH.deb with the program folder /opt/corvane,
# the desktop entry, its icon and links in /usr/bin to every program. The package holds no
# database: its install script makes one on the shop's machine, again only when none is there.
#
# A companion tool goes into the folder and the package by adding its target to this list
# (its add_executable stands above the line that includes this file):
set(CORVANE_PROGRAMS
    corvane
    corvane-backup
    corvane-goods
    corvane-newdb
    corvane-printer-test
    corvane-sales
)

# What the program folder needs built, for a build of the programs alone.
add_custom_target(corvane-programs)
add_dependencies(corvane-programs ${CORVANE_PROGRAMS})

set(CORVANE_FOLDER /opt/corvane)
set(CORVANE_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
# Without --prefix, an install goes where the package puts the folder.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX ${CORVANE_FOLDER} CACHE PATH "The program folder" FORCE)
endif()

# Components: `program` is the folder's files; `shopdatabase` makes the database at install
# time and is left out of the package; `desktop` (menu entry, icon, launcher) goes only into
# the package, since its paths lie outside the program folder.
install(TARGETS ${CORVANE_PROGRAMS} RUNTIME DESTINATION . COMPONENT program)

# The till prefers the translation in its own folder, so a shop's buttons read 确定, 是, 否
# whichever Qt translations the machine has, or none.
set(CORVANE_QT_TRANSLATION "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}/qtbase_zh_CN.qm")
if(NOT EXISTS ${CORVANE_QT_TRANSLATION})
    message(FATAL_ERROR "Qt's Chinese translation ${CORVANE_QT_TRANSLATION} is missing (qt6-translations-l10n)")
endif()
install(FILES ${CORVANE_QT_TRANSLATION} DESTINATION translations COMPONENT program)

install(CODE [[
    set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    if(EXISTS "${folder}/数据库.mdb")
        message(STATUS "Keeping the shop database: ${folder}/数据库.mdb")
    else()
        message(STATUS "Making an empty shop database: ${folder}/数据库.mdb")
    endif()
    execute_process(COMMAND "${folder}/corvane-newdb" --if-missing "${folder}/数据库.mdb"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "corvane-newdb could not make ${folder}/数据库.mdb")
    endif()
]] COMPONENT shopdatabase)

install(FILES ${CORVANE_PACKAGING}/corvane.desktop DESTINATION /usr/share/applications COMPONENT desktop
        EXCLUDE_FROM_ALL)
install(FILES ${CORVANE_PACKAGING}/corvane.svg DESTINATION /usr/share/icons/hicolor/scalable/apps COMPONENT desktop
        EXCLUDE_FROM_ALL)
# Every program on the PATH, so that a cashier runs the tools by the names the messages give.
foreach(program IN LISTS CORVANE_PROGRAMS)
    install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}/usr/bin\")
                  file(CREATE_LINK ${CORVANE_FOLDER}/${program} \"\$ENV{DESTDIR}/usr/bin/${program}\" SYMBOLIC)"
            COMPONENT desktop EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_CONTACT "Corvane developers <corvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "checkout program for a small shop's till")
set(CPACK_PACKAGE_DESCRIPTION "The cashier scans or types goods numbers, takes cash, cheque and card, prints a \
receipt and is told the change; the shop keeps its goods catalogue and sees its takings. Simplified Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CORVANE_FOLDER})
set(CPACK_INSTALL_PREFIX ${CORVANE_FOLDER})
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL program desktop)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_PACKAGE_NAME corvane)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the binaries load at run time and the libraries do not name: the SQLite driver and the
# display plugins of Qt, the receipt's monospace face, xdg-open for 设置, addgroup for the
# install script. The shared libraries' packages are computed from the binaries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, libqt6sql6-sqlite, qt6-qpa-plugins, fonts-wqy-zenhei, xdg-utils")
# Qt's PostgreSQL driver, for a shop database on a server (数据库路径 a postgresql:// URI).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CORVANE_PACKAGING}/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
