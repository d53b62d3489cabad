# The browser build (emcmake cmake -DMENDERY_WEB_PREFIX=...): every library static from the prefix that
# scripts/build-web-deps.sh filled, the game's files packed into the page's virtual file system.
set(MENDERY_WEB_PREFIX "" CACHE PATH "Where scripts/build-web-deps.sh installed SDL2 and friends")
set(MENDERY_WEB_SOUNDS "" CACHE PATH "The synthesised sound clips to pack")
set(MENDERY_JSON_INCLUDE /usr/include CACHE PATH "The folder holding nlohmann/json.hpp")
set(MENDERY_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "The DejaVu fonts to pack")
if(NOT EXISTS ${MENDERY_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "MENDERY_WEB_PREFIX (${MENDERY_WEB_PREFIX}) has no libSDL2.a: run scripts/build-web-deps.sh")
endif()
if(NOT EXISTS ${MENDERY_WEB_SOUNDS}/music.wav)
  message(FATAL_ERROR "MENDERY_WEB_SOUNDS (${MENDERY_WEB_SOUNDS}) has no sound clips: build the desktop target 'sounds'")
endif()

# The game reports faults with exceptions; the browser must catch them as the desktop does.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Its C++ library has only the experimental coroutine header, which clang 14 takes with a warning per use.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Inside the page the files live at these paths.
set(MENDERY_ASSETS_DIR /assets)
set(MENDERY_SOUNDS_DIR /assets/sounds)
set(MENDERY_LEVELS_DIR /levels)

set(p ${MENDERY_WEB_PREFIX})
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${p}/include/SDL2 ${p}/include)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${p}/lib/libSDL2_image.a ${p}/lib/libSDL2_ttf.a ${p}/lib/libfreetype.a
  ${p}/lib/libSDL2_mixer.a ${p}/lib/libSDL2.a)

add_library(SQLite::SQLite3 INTERFACE IMPORTED)
target_include_directories(SQLite::SQLite3 INTERFACE ${p}/include)
target_link_libraries(SQLite::SQLite3 INTERFACE ${p}/lib/libsqlite3.a)

# The header-only library from the desktop's package, copied alone so no host header leaks in.
file(COPY ${MENDERY_JSON_INCLUDE}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/json-include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${CMAKE_BINARY_DIR}/json-include)

# No threads in the page.
add_library(Threads::Threads INTERFACE IMPORTED)

function(mendery_web_executable target)
  set(web ${CMAKE_CURRENT_SOURCE_DIR}/packaging/web)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  set(levels ${CMAKE_CURRENT_SOURCE_DIR}/levels)
  file(GLOB_RECURSE packed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/* ${levels}/*)
  # The level folders without their code, tests and walkthroughs (the page plays no scripts); the
  # packer's patterns match the whole path, '*' across folders too.
  set(pack_levels)
  if(IS_DIRECTORY ${levels})
    set(pack_levels "SHELL:--preload-file ${levels}@/levels" "SHELL:--exclude-file ${levels}/*.cpp"
        "SHELL:--exclude-file ${levels}/*.h" "SHELL:--exclude-file ${levels}/*/tests"
        "SHELL:--exclude-file ${levels}/*/walkthrough.txt" "SHELL:--exclude-file ${levels}/*README.md")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${packed} ${web}/shell.html ${web}/pre.js)
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    "-sEXPORTED_FUNCTIONS=['_main','_mendery_state_json','_mendery_page_point']"
    "-sEXPORTED_RUNTIME_METHODS=['ccall','cwrap','UTF8ToString']"
    # SDL's audio and main-loop JavaScript calls these library helpers.
    # (from a file: the names start with a dollar sign, which CMake's link line doubles)
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library_funcs.json
    -sMINIFY_HTML=0
    --shell-file ${web}/shell.html --pre-js ${web}/pre.js
    # SHELL: keeps CMake from folding the repeated flags into one.
    "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/assets@/assets"
    "SHELL:--exclude-file ${CMAKE_CURRENT_SOURCE_DIR}/assets/walkthroughs"
    ${pack_levels}
    "SHELL:--preload-file ${MENDERY_WEB_SOUNDS}@/assets/sounds"
    "SHELL:--preload-file ${MENDERY_FONT_DIR}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    "SHELL:--preload-file ${MENDERY_FONT_DIR}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
endfunction()
