# The layers of the program, one static library per folder under src/, each linking only
# the layers below it. Links alone would let a file include a header from above and
# still build, so each layer also gets its own include folder under the build tree that
# holds links to its own source folder and to those of the layers below it, and nothing
# else: an upward #include does not compile.
#
# A library is made of every source file in its folder (and sub-folders), so adding a
# file never means editing a build file.

# torvane_layer(<target> <folder> [LINK <targets and libraries>...])
# Builds src/<folder> as <target>. Does nothing when the folder does not exist yet, and
# leaves out torvane_* layers in LINK that were not made for that reason.
function(torvane_layer name folder)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/src/${folder})
  if(NOT IS_DIRECTORY ${dir})
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  add_library(${name} STATIC ${sources})

  set(links)
  set(folders ${folder})
  foreach(item IN LISTS ARG_LINK)
    if(item MATCHES "^torvane_")
      if(NOT TARGET ${item})
        continue()
      endif()
      get_target_property(below ${item} TORVANE_FOLDERS)
      list(APPEND folders ${below})
    endif()
    list(APPEND links ${item})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set_target_properties(${name} PROPERTIES TORVANE_FOLDERS "${folders}")

  set(view ${CMAKE_BINARY_DIR}/include_views/${name})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(f IN LISTS folders)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${f} ${view}/${f} SYMBOLIC)
  endforeach()
  target_include_directories(${name} PUBLIC ${view})
  target_link_libraries(${name} PUBLIC ${links})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  # Qt's headers are most of a file's compile time: compiled once, for the lowest layer,
  # and reused by every layer above it.
  if(NOT name STREQUAL "torvane_foundation")
    target_precompile_headers(${name} REUSE_FROM torvane_foundation)
  else()
    target_precompile_headers(${name} PRIVATE <QByteArray> <QByteArrayView> <QString> <QList>
      <QObject> <QTimer> <algorithm> <functional> <memory> <optional> <vector>)
  endif()
endfunction()

# A subsystem: src/<folder> as torvane_<folder>, one line per subsystem.
function(torvane_subsystem folder)
  torvane_layer(torvane_${folder} ${folder} ${ARGN})
endfunction()

# A plug-in library: the public interface in include/ is all it sees; only what it marks
# for export is visible.
function(torvane_plugin name)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX "" AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
    C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_compile_options(${name} PRIVATE -Wall -Wextra -pedantic)
endfunction()
