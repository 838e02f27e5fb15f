# The record an install keeps of itself, and the uninstall that reads it. Run by the
# install script (cmake_install.cmake) and by `cmake -P` for the uninstall, never at
# configure time.
#
# A direct install (`cmake --install`, no DESTDIR) writes, into the asset folder it
# installed, the list of every file it put in the prefix and of every folder it had to
# make there. The record lives in the prefix it describes, so nothing another step does
# in the build tree (cpack runs the same install script into its own staging folder and
# rewrites install_manifest.txt) can change it; a second install into the same prefix
# adds to it. A staged install (DESTDIR set: a package being made) writes no record:
# the package manager keeps its own.
#
# Paths in the record are relative to the prefix, or absolute for a folder configured
# outside it. The uninstall removes exactly the files listed, then the listed folders
# that are empty, deepest first: a folder that was there before the install stays, and
# so does any folder that someone else's files now share.

set(VARNOTH_RECORD_NAME install-record.txt)
set(VARNOTH_RECORD_HEADER "# Written by Varnoth's install: the files it put here and the folders it made.")

# The absolute path of a record entry.
function(varnoth_record_absolute entry prefix out)
  if(IS_ABSOLUTE "${entry}")
    set(${out} "${entry}" PARENT_SCOPE)
  else()
    set(${out} "${prefix}/${entry}" PARENT_SCOPE)
  endif()
endfunction()

# A record entry for an absolute path: relative to the prefix when below it.
function(varnoth_record_entry path prefix out)
  cmake_path(IS_PREFIX prefix "${path}" NORMALIZE below)
  if(below)
    file(RELATIVE_PATH relative "${prefix}" "${path}")
    set(${out} "${relative}" PARENT_SCOPE)
  else()
    set(${out} "${path}" PARENT_SCOPE)
  endif()
endfunction()

# Called first by the install script. `folders` are the folders the install will put
# files in (absolute, or relative to the prefix); `trees` pairs a source folder that is
# installed whole with its destination, so its subfolders count too. Sets
# VARNOTH_RECORD_MADE in the caller: the folders among them, and their parents up to
# the prefix, that do not exist yet.
function(varnoth_record_begin prefix folders trees)
  set(wanted "")
  foreach(folder IN LISTS folders)
    varnoth_record_absolute("${folder}" "${prefix}" absolute)
    list(APPEND wanted "${absolute}")
  endforeach()
  list(LENGTH trees count)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last} 2)
      math(EXPR j "${i} + 1")
      list(GET trees ${i} source)
      list(GET trees ${j} destination)
      varnoth_record_absolute("${destination}" "${prefix}" destination)
      file(GLOB_RECURSE subfolders LIST_DIRECTORIES true RELATIVE "${source}" "${source}/*")
      foreach(sub IN LISTS subfolders)
        if(IS_DIRECTORY "${source}/${sub}")
          list(APPEND wanted "${destination}/${sub}")
        endif()
      endforeach()
    endforeach()
  endif()
  set(made "")
  foreach(folder IN LISTS wanted)
    cmake_path(NORMAL_PATH folder)
    string(REGEX REPLACE "/$" "" folder "${folder}")
    # Up through the parents that are missing, stopping at the prefix.
    while(NOT EXISTS "${folder}" AND NOT folder STREQUAL prefix)
      list(APPEND made "${folder}")
      cmake_path(GET folder PARENT_PATH parent)
      if(parent STREQUAL folder)
        break()
      endif()
      set(folder "${parent}")
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES made)
  set(VARNOTH_RECORD_MADE "${made}" PARENT_SCOPE)
endfunction()

# Called last by the install script with the files it installed (absolute paths) and the
# folders varnoth_record_begin found missing. Adds both to the record at `record`.
function(varnoth_record_end prefix record files made)
  set(entries "")
  if(EXISTS "${record}")
    file(STRINGS "${record}" old)
    foreach(line IN LISTS old)
      if(line MATCHES "^(file|folder) ")
        list(APPEND entries "${line}")
      endif()
    endforeach()
  endif()
  foreach(path IN LISTS files)
    varnoth_record_entry("${path}" "${prefix}" entry)
    list(APPEND entries "file ${entry}")
  endforeach()
  foreach(path IN LISTS made)
    varnoth_record_entry("${path}" "${prefix}" entry)
    list(APPEND entries "folder ${entry}")
  endforeach()
  list(REMOVE_DUPLICATES entries)
  list(SORT entries)
  string(REPLACE ";" "\n" text "${VARNOTH_RECORD_HEADER};${entries}")
  # Through a temporary file and a rename, so that a killed install leaves the old
  # record or the new one.
  file(WRITE "${record}.tmp" "${text}\n")
  file(RENAME "${record}.tmp" "${record}")
endfunction()

# Removes what the record at `record` lists, then the record. A record line that
# names a path with a ".." step, or a line of an unknown kind, stops the uninstall
# before anything is removed.
function(varnoth_uninstall prefix record)
  if(NOT EXISTS "${record}")
    message(FATAL_ERROR "uninstall: no Varnoth install in ${prefix} (no record at ${record})")
  endif()
  file(STRINGS "${record}" lines)
  set(files "")
  set(folders "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^(file|folder) (.+)$")
      message(FATAL_ERROR "uninstall: ${record} has a line that is not a file or a folder: ${line}")
    endif()
    set(kind "${CMAKE_MATCH_1}")
    set(entry "${CMAKE_MATCH_2}")
    if(entry MATCHES "(^|/)\\.\\.(/|$)")
      message(FATAL_ERROR "uninstall: ${record} names a path with a '..' step: ${entry}")
    endif()
    varnoth_record_absolute("${entry}" "${prefix}" absolute)
    if(kind STREQUAL "file")
      list(APPEND files "${absolute}")
    else()
      list(APPEND folders "${absolute}")
    endif()
  endforeach()

  foreach(path IN LISTS files)
    if(IS_SYMLINK "${path}" OR (EXISTS "${path}" AND NOT IS_DIRECTORY "${path}"))
      message(STATUS "Removing: ${path}")
      file(REMOVE "${path}")
    endif()
  endforeach()
  file(REMOVE "${record}")
  # Deepest first: a folder is empty only once the folders below it are gone.
  list(SORT folders)
  list(REVERSE folders)
  foreach(path IN LISTS folders)
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
      file(GLOB left LIST_DIRECTORIES true "${path}/*" "${path}/.*")
      if(left STREQUAL "")
        message(STATUS "Removing: ${path}/")
        file(REMOVE_RECURSE "${path}")
      endif()
    endif()
  endforeach()
endfunction()
