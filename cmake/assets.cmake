# Asset pipeline: builds ${CMAKE_BINARY_DIR}/assets/ for the game.
#   art/*.png      rasterized from assets/art/*.svg with rsvg-convert, at each SVG's own size
#   sounds/*.wav   written by our synthesizer (tools/synth)
#   fonts/*.ttf    copied from the Debian DejaVu package
#   scenes/, prefabs/  copies of the JSON files under assets/
#   *.salon            copies of the program's own scripts (the demo journey)
# Everything hangs off the target `salon_assets`, built by default.

set(SALON_ASSET_OUT ${CMAKE_BINARY_DIR}/assets)
set(SALON_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf")

find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: install Debian's librsvg2-bin to build the game's art")
endif()

set(SALON_FONTS DejaVuSans.ttf DejaVuSans-Bold.ttf)
foreach(font ${SALON_FONTS})
  if(NOT EXISTS ${SALON_FONT_DIR}/${font})
    message(FATAL_ERROR "${SALON_FONT_DIR}/${font} is missing: install Debian's fonts-dejavu-core "
                        "or point SALON_FONT_DIR at a folder that has it")
  endif()
endforeach()

set(salon_asset_outputs)

# Copies one file into the built assets (making its folder first) and lists the copy.
function(salon_copy_asset src out comment)
  get_filename_component(dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${out}
    DEPENDS ${src}
    COMMENT "${comment}"
    VERBATIM)
  set(salon_asset_outputs ${salon_asset_outputs} ${out} PARENT_SCOPE)
endfunction()

# ---- art ------------------------------------------------------------------------------------
file(GLOB salon_svgs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/*.svg)
foreach(svg ${salon_svgs})
  get_filename_component(name ${svg} NAME_WE)
  set(png ${SALON_ASSET_OUT}/art/${name}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SALON_ASSET_OUT}/art
    COMMAND ${RSVG_CONVERT} --format=png --output=${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rasterizing ${name}.svg"
    VERBATIM)
  list(APPEND salon_asset_outputs ${png})
endforeach()

# ---- sounds ---------------------------------------------------------------------------------
add_executable(salon_synth ${CMAKE_SOURCE_DIR}/tools/synth/synth.cpp)
target_compile_options(salon_synth PRIVATE ${SALON_WARNINGS})

set(SALON_SOUNDS click coin tick wipe popup step_done shutter sparkle wrong jingle tool_scrub tool_shower music)
foreach(cue ${SALON_SOUNDS})
  set(wav ${SALON_ASSET_OUT}/sounds/${cue}.wav)
  add_custom_command(OUTPUT ${wav}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SALON_ASSET_OUT}/sounds
    COMMAND salon_synth ${cue} ${wav}
    DEPENDS salon_synth
    COMMENT "Synthesizing ${cue}.wav"
    VERBATIM)
  list(APPEND salon_asset_outputs ${wav})
endforeach()

# ---- fonts ----------------------------------------------------------------------------------
foreach(font ${SALON_FONTS})
  salon_copy_asset(${SALON_FONT_DIR}/${font} ${SALON_ASSET_OUT}/fonts/${font} "Copying font ${font}")
endforeach()

# ---- scenes and prefabs ---------------------------------------------------------------------
foreach(kind scenes prefabs)
  file(GLOB salon_json CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/${kind}/*.json)
  foreach(src ${salon_json})
    get_filename_component(file ${src} NAME)
    salon_copy_asset(${src} ${SALON_ASSET_OUT}/${kind}/${file} "Copying ${kind}/${file}")
  endforeach()
  # The folders exist even while empty, so the game finds them.
  file(MAKE_DIRECTORY ${SALON_ASSET_OUT}/${kind})
endforeach()

# ---- scripts the program runs itself (the demo journey) --------------------------------------
file(GLOB salon_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.salon)
foreach(src ${salon_scripts})
  get_filename_component(file ${src} NAME)
  salon_copy_asset(${src} ${SALON_ASSET_OUT}/${file} "Copying ${file}")
endforeach()

add_custom_target(salon_assets ALL DEPENDS ${salon_asset_outputs})
