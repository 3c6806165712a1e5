# The game for web browsers: the same engine, game and scene files, built with emscripten
# against the libraries tools/web/build_libs.sh made for WebAssembly, with the browser's own
# backends from platform/web. tools/setup.sh web configures it:
#   SALON_WEB_PREFIX   the libraries built for WebAssembly (include/, lib/)
#   SALON_WEB_ASSETS   the built assets of a desktop build (build/assets), packed as they are
# The result in the build folder: index.html (our page), salon.js, salon.wasm, salon.data.

set(SALON_WEB_PREFIX "" CACHE PATH "Libraries built for WebAssembly")
set(SALON_WEB_ASSETS "" CACHE PATH "Built game assets to pack")
if(NOT EXISTS "${SALON_WEB_PREFIX}/lib/libSDL2.a" OR NOT IS_DIRECTORY "${SALON_WEB_ASSETS}/scenes")
  message(FATAL_ERROR "the web build needs SALON_WEB_PREFIX (libraries from tools/web/build_libs.sh) "
                      "and SALON_WEB_ASSETS (a desktop build's assets folder); run tools/setup.sh web")
endif()

# Header-only libraries come from Debian's packages; only their own folders are copied, so
# no host header reaches the WebAssembly compiler.
set(salon_web_headers ${CMAKE_BINARY_DIR}/host-headers)
foreach(dir nlohmann fmt spdlog tweeny date CLI)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install the desktop build's packages first")
  endif()
  file(COPY /usr/include/${dir} DESTINATION ${salon_web_headers})
endforeach()

set(salon_web_flags -fexceptions)
add_library(salon_web_deps INTERFACE)
# platform/web/include: standard headers the tool chain's C++ library lacks (<coroutine>).
target_compile_options(salon_web_deps INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-fcoroutines-ts -Wno-deprecated-experimental-coroutine>)
target_include_directories(salon_web_deps SYSTEM INTERFACE ${CMAKE_SOURCE_DIR}/platform/web/include ${salon_web_headers} ${SALON_WEB_PREFIX}/include
                           ${SALON_WEB_PREFIX}/include/SDL2)
target_compile_definitions(salon_web_deps INTERFACE FMT_HEADER_ONLY=1 SPDLOG_FMT_EXTERNAL=1)
target_compile_options(salon_web_deps INTERFACE ${salon_web_flags})
target_link_options(salon_web_deps INTERFACE ${salon_web_flags})
foreach(lib SDL2_mixer SDL2_ttf freetype SDL2_image png z sqlite3 SDL2)
  target_link_libraries(salon_web_deps INTERFACE ${SALON_WEB_PREFIX}/lib/lib${lib}.a)
endforeach()

# The engine without the system clock, which reads the OS time-zone files a browser does
# not have: platform/web gives the clock there.
file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS engine/*.cpp)
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "engine/services/system_clock\\.cpp$")
add_library(salon_engine STATIC ${ENGINE_SOURCES})
target_include_directories(salon_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(salon_engine PUBLIC salon_web_deps)
target_compile_options(salon_engine PRIVATE ${SALON_WARNINGS})

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp)
add_library(salon_game STATIC ${GAME_SOURCES} cmake/empty.cpp)
target_link_libraries(salon_game PUBLIC salon_engine)
target_compile_options(salon_game PRIVATE ${SALON_WARNINGS})

file(GLOB_RECURSE PLATFORM_SOURCES CONFIGURE_DEPENDS platform/store/*.cpp platform/sdl/*.cpp
     platform/headless/*.cpp platform/desktop/*.cpp platform/web/*.cpp)
add_library(salon_platform STATIC ${PLATFORM_SOURCES})
target_link_libraries(salon_platform PUBLIC salon_engine)
target_compile_options(salon_platform PRIVATE ${SALON_WARNINGS})

file(GLOB APP_SOURCES CONFIGURE_DEPENDS app/*.cpp)
add_executable(salon ${APP_SOURCES})
target_link_libraries(salon PRIVATE salon_game salon_platform)
target_compile_options(salon PRIVATE ${SALON_WARNINGS})
target_compile_definitions(salon PRIVATE SALON_VERSION="${PROJECT_VERSION}")
set_target_properties(salon PROPERTIES SUFFIX ".js")
set(salon_web_exports _main,_salon_script,_salon_page_point,_salon_picked,_malloc,_free,_htons,_ntohs,_htonl)
target_link_options(salon PRIVATE
  -O2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXIT_RUNTIME=0
  --js-library ${CMAKE_SOURCE_DIR}/platform/web/library.js
  -sEXPORTED_FUNCTIONS=${salon_web_exports}
  "-sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8"
  --preload-file ${SALON_WEB_ASSETS}@/assets
  --exclude-file "*.salon")
# The packed assets are made at link time: a changed or new asset links the program again.
file(GLOB_RECURSE salon_web_asset_files CONFIGURE_DEPENDS ${SALON_WEB_ASSETS}/*)
set_property(TARGET salon APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/library.js ${salon_web_asset_files})

# Our own page beside the program.
set(salon_page_files)
foreach(f index.html page.js)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/web/page/${f} ${CMAKE_BINARY_DIR}/${f}
    DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/page/${f}
    COMMENT "Copying the page's ${f}"
    VERBATIM)
  list(APPEND salon_page_files ${CMAKE_BINARY_DIR}/${f})
endforeach()
add_custom_target(salon_page ALL DEPENDS ${salon_page_files})
