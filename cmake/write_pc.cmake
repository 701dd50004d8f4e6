# Writes ketrel.pc at install time.  Run from the install script, where
# CMAKE_INSTALL_PREFIX is the prefix actually installed to (given to
# configure or to `cmake --install --prefix`); the KETREL_PC_* variables
# come from the project.  A relative library or include directory lies
# below the prefix; an absolute one stays as it is.  Xlib is a public
# requirement: the headers pass its types (Display, Window, XEvent) and
# applications call it on them.  KETREL_PC_FLAGS, the flags of a sanitised
# build, go to both the compiler and the linker of every program.
string(REGEX REPLACE "(.)/+$" "\\1" pc_prefix "${KETREL_PC_PREFIX}")
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${KETREL_PC_${kind}}")
    set(pc_${kind} "${KETREL_PC_${kind}}")
    set(full_${kind} "${KETREL_PC_${kind}}")
  else()
    set(pc_${kind} "\${prefix}/${KETREL_PC_${kind}}")
    set(full_${kind} "${pc_prefix}/${KETREL_PC_${kind}}")
  endif()
endforeach()
list(JOIN KETREL_PC_FLAGS " " pc_flags)
if(pc_flags)
  string(PREPEND pc_flags " ")
endif()
set(pc_file "$ENV{DESTDIR}${full_LIBDIR}/pkgconfig/ketrel.pc")
file(WRITE "${pc_file}" "prefix=${pc_prefix}
libdir=${pc_LIBDIR}
includedir=${pc_INCLUDEDIR}

Name: ketrel
Description: Font-sensitive C++ user interface classes for the X Window System
Version: ${KETREL_PC_VERSION}
Requires: x11
Requires.private: xext xpm
Cflags: -I\${includedir}${pc_flags}
Libs: -L\${libdir} -lketrel${pc_flags}
")
message(STATUS "Installing: ${pc_file}")
