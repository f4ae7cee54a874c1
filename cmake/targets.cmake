# Source collection by naming rule, so a new file needs no build edit:
#   *_gtk.cpp, *_webkit.cpp               -> the floor's desktop library (the only files that include GTK/WebKit)
#   *_linux.cpp                            -> the floor's library on Linux only (Linux implementations on plain POSIX)
#   *_win.cpp                              -> the floor's library on Windows only (the same headers on Win32)
#   *_test.cpp, main.cpp, folders tools/,
#   folders webext/ (web process modules)  -> never in a library
#   every other .cpp                       -> the floor's library (must not include GTK/WebKit)
function(orvane_collect_sources out kind)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    foreach(f IN LISTS found)
      get_filename_component(name "${f}" NAME)
      if(name MATCHES "_test\\.cpp$" OR name STREQUAL "main.cpp" OR f MATCHES "/tools/" OR f MATCHES "/webext/")
        continue()
      endif()
      if((name MATCHES "_linux\\.cpp$" AND WIN32) OR (name MATCHES "_win\\.cpp$" AND NOT WIN32))
        continue()
      endif()
      if(name MATCHES "_(gtk|webkit)\\.cpp$")
        set(is_platform TRUE)
      else()
        set(is_platform FALSE)
      endif()
      if((kind STREQUAL "PLATFORM" AND is_platform) OR (kind STREQUAL "CORE" AND NOT is_platform))
        list(APPEND result "${f}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# orvane_floor(NAME FOLDER [BELOW lib...]): the static library orvane_NAME of
# the folder's core files, linking the floors below it.
function(orvane_floor name folder)
  cmake_parse_arguments(F "" "" "BELOW" ${ARGN})
  orvane_collect_sources(sources CORE ${folder})
  add_library(orvane_${name} STATIC ${sources})
  target_include_directories(orvane_${name} PUBLIC ${CMAKE_SOURCE_DIR} ${ORVANE_GENERATED_DIR})
  target_link_libraries(orvane_${name} PUBLIC ${F_BELOW})
  orvane_warnings(orvane_${name})
endfunction()

# orvane_desktop_floor(NAME BELOW lib... [LIBS lib...]): the static library
# orvane_NAME_desktop of the GTK and WebKit files of the floor's folder.
function(orvane_desktop_floor name)
  cmake_parse_arguments(F "" "" "BELOW;LIBS" ${ARGN})
  orvane_collect_sources(sources PLATFORM ${name})
  add_library(orvane_${name}_desktop STATIC ${sources})
  target_link_libraries(orvane_${name}_desktop PUBLIC ${F_BELOW} ${F_LIBS})
  orvane_warnings(orvane_${name}_desktop)
endfunction()

# The floors in their order, from the ground up. A floor stands on every floor
# before it, except that shell and updater stand side by side (neither on the
# other), as the libraries link them.
set(orvane_floor_order support platform config engine bridge host families app shell updater program)

# orvane_floors_up_to(out floor): the floor and every floor below it.
function(orvane_floors_up_to out floor)
  if(floor STREQUAL "tools")
    set(${out} support tools PARENT_SCOPE)
    return()
  endif()
  set(result)
  foreach(f IN LISTS orvane_floor_order)
    if(NOT (floor STREQUAL "updater" AND f STREQUAL "shell"))
      list(APPEND result ${f})
    endif()
    if(f STREQUAL floor)
      break()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# orvane_floors_included(out file): the floors a file includes, through the
# test support's floor folders and the program's own headers (fuzz/, bench/).
function(orvane_floors_included out file)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
  set(needed)
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" path "${line}")
    string(REGEX REPLACE "/.*$" "" top "${path}")
    if(top STREQUAL "tests")
      string(REGEX MATCH "^tests/testing/([a-z_]+)/" sub "${path}")
      if(sub AND CMAKE_MATCH_1 IN_LIST orvane_floor_order)
        list(APPEND needed ${CMAKE_MATCH_1})
      endif()
    elseif(top IN_LIST orvane_floor_order)
      list(APPEND needed ${top})
    elseif(top MATCHES "^(fuzz|bench)$" AND EXISTS ${CMAKE_SOURCE_DIR}/${path})
      orvane_floors_included(more ${CMAKE_SOURCE_DIR}/${path})
      list(APPEND needed ${more})
    endif()
  endforeach()
  set(${out} ${needed} PARENT_SCOPE)
endfunction()

# orvane_floor_of_includes(out file): the lowest floor that holds every floor the
# file includes (a program that is no unit test sits there).
function(orvane_floor_of_includes out file)
  orvane_floors_included(needed ${file})
  foreach(floor IN LISTS orvane_floor_order)
    orvane_floors_up_to(held ${floor})
    set(fits TRUE)
    foreach(n IN LISTS needed)
      if(NOT n IN_LIST held)
        set(fits FALSE)
      endif()
    endforeach()
    if(fits)
      set(${out} ${floor} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} program PARENT_SCOPE)
endfunction()

function(orvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# Turns text files into C++ constants: orvane_embed_text(target OUTPUT_BASE NAME1 file1 NAME2 file2 ...)
# produces <OUTPUT_BASE>.h declaring `extern const char NAME[];` (and NAME_size) in namespace orvane::embedded.
function(orvane_embed_text target base)
  set(args ${ARGN})
  set(inputs)
  list(LENGTH args n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 1 ${last} 2)
    list(GET args ${i} file)
    list(APPEND inputs "${file}")
  endforeach()
  add_custom_command(
    OUTPUT ${base}.h ${base}.cpp
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/embed_text.py ${base} ${args}
    DEPENDS ${inputs} ${CMAKE_SOURCE_DIR}/tools/embed_text.py
    COMMENT "Embedding ${base}")
  target_sources(${target} PRIVATE ${base}.cpp)
endfunction()
