# The Staff Host as a Debian package (scripts/package.sh): the program, its
# desktop entry and its icons, packed by CPack. Included from
# host/CMakeLists.txt when DV_HOST_PACKAGE is on.
#
# The desktop entry, the icon and the window's class all carry the host's app
# id (config/host_config.cpp), so shells match the running window to them.
set(DV_DESKTOP_ID sd.dunvelo.staff)

find_program(DV_RSVG_CONVERT rsvg-convert REQUIRED)
set(dv_icon_svg ${CMAKE_CURRENT_LIST_DIR}/icon.svg)
set(dv_icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(dv_icon_pngs)
foreach(size 48 64 128 256)
  set(png ${dv_icon_dir}/${size}x${size}/${DV_DESKTOP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dv_icon_dir}/${size}x${size}
    COMMAND ${DV_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${dv_icon_svg}
    DEPENDS ${dv_icon_svg}
    COMMENT "Rendering the ${size}px icon"
    VERBATIM)
  list(APPEND dv_icon_pngs ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT staff)
endforeach()
add_custom_target(dunvelo-staff-icons ALL DEPENDS ${dv_icon_pngs})

install(TARGETS dunvelo-staff RUNTIME DESTINATION bin COMPONENT staff)
install(FILES ${dv_icon_svg} DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${DV_DESKTOP_ID}.svg COMPONENT staff)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${DV_DESKTOP_ID}.desktop DESTINATION share/applications COMPONENT staff)

# Debian versions sort "~" before the release: 1.1.0-rc.1 becomes 1.1.0~rc.1.
string(REGEX REPLACE "^v+" "" dv_deb_version "${DV_APP_VERSION}")
string(REPLACE "-" "~" dv_deb_version "${dv_deb_version}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dunvelo-staff)
set(CPACK_PACKAGE_VENDOR "Dunvelo")
set(CPACK_PACKAGE_VERSION "${dv_deb_version}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dunvelo Staff: desktop console for the staff of the Dunvelo logistics platform")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The staff of Dunvelo run the platform from this program: delivery orders,\n\
vehicles, rentals, fleet and quote requests, solutions, payments and payouts,\n\
users, site content, reports and the audit log. Arabic (right to left) by\n\
default, English as the alternative.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Dunvelo <staff-app@dunvelo.sd>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://dunvelo.sd")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends come from the libraries the program links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sign-in keeps its refresh token through the Secret Service.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | keepassxc")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the host's component: the server and the tests have no place in it.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${CMAKE_PROJECT_NAME};staff;/")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)
