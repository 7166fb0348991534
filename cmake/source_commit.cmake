# The commit of the sources in SOURCE_DIR: git's HEAD, with "+changes" where tracked
# files differ from it, or "unknown" outside a git checkout (or without GIT).
#   cmake -DGIT=git -DSOURCE_DIR=dir -DWRITE=file -P source_commit.cmake
#     writes it to file (only when it changed, so that nothing that depends on the file
#     is rebuilt for nothing);
#   cmake -DGIT=git -DSOURCE_DIR=dir -DCHECK=file -DWHAT=name -P source_commit.cmake
#     fails unless file holds it: what file stands beside (WHAT) is of these sources.
set(commit unknown)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse HEAD
    OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0)
    set(commit ${head})
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
      OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR changes)
      string(APPEND commit "+changes")
    endif()
  endif()
endif()
if(WRITE)
  set(old "")
  if(EXISTS ${WRITE})
    file(READ ${WRITE} old)
  endif()
  if(NOT old STREQUAL "${commit}\n")
    file(WRITE ${WRITE} "${commit}\n")
  endif()
elseif(CHECK)
  if(NOT EXISTS ${CHECK})
    message(FATAL_ERROR "${WHAT}: no ${CHECK} beside it, which says the commit it is built from: "
                        "build it with this tree's WebAssembly build (cmake/emscripten.cmake)")
  endif()
  file(READ ${CHECK} built)
  string(STRIP "${built}" built)
  if(NOT built STREQUAL commit)
    message(FATAL_ERROR "${WHAT} is built from ${built}, these sources are ${commit}: "
                        "build it again from this tree (cmake --build of its WebAssembly build)")
  endif()
  if(commit MATCHES "[+]changes$")
    message(WARNING "${WHAT}: the sources have changes not committed, which the commit cannot tell "
                    "apart: the page is taken as built from them")
  endif()
endif()
