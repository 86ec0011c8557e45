# SPDX-License-Identifier: MIT
# Read by cpack before it packages. It stops, with what to install, where a
# tool the package needs is missing: without file and dpkg-shlibdeps, CPack
# would make a package with no Depends. It dates the package's files from
# SOURCE_DATE_EPOCH or, when that is unset, from the newest release's date
# in CHANGELOG.md, which deb-changelog.cmake read, as Debian dates a package
# from its changelog: never from the clock or from git, so that a clone and
# a source tarball of one commit make the same package.
foreach(tool file dpkg-shlibdeps dpkg-deb)
  find_program(tool_path_${tool} ${tool})
  if(NOT tool_path_${tool})
    message(FATAL_ERROR "package: ${tool} missing; on Debian, scripts/setup --package installs it "
        "(packages file and dpkg-dev)")
  endif()
endforeach()
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  # "VERSION EPOCH", written with the changelog.
  if(EXISTS ${CPACK_OSCSENDERS_RELEASE})
    file(STRINGS ${CPACK_OSCSENDERS_RELEASE} release LIMIT_COUNT 1)
  endif()
  if(NOT release MATCHES " ([0-9]+)$")
    message(FATAL_ERROR "package: SOURCE_DATE_EPOCH is unset, and ${CPACK_OSCSENDERS_RELEASE} gives no release date: build first")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${CMAKE_MATCH_1}")
endif()
