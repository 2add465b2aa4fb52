# Fails when a source negates a co_await directly ("!co_await f()"): GCC 12
# never frees the frame of such a coroutine. Hold the answer first:
#   const bool ok = co_await f();
#   if (!ok) ...
file(GLOB_RECURSE sources ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h
     ${SOURCE_DIR}/runner/*.cpp ${SOURCE_DIR}/runner/*.h
     ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h)
set(found "")
foreach(source IN LISTS sources)
    file(STRINGS ${source} lines REGEX "![ \t(]*co_await")
    if(lines)
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        string(APPEND found "\n  ${name}")
    endif()
endforeach()
if(found)
    message(FATAL_ERROR "\"!co_await\" leaks the coroutine frame under GCC 12; hold the answer first in:${found}")
endif()
