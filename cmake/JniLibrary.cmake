# Java package of the app's Java part, whose classes declare the native callbacks. It decides the
# exported symbol names (Java_<package>_<Class>_<method>), so it is set here and nowhere else.
set(VELMORA_JAVA_PACKAGE "org/velmora/game" CACHE STRING
    "Java package (slash form) of the classes that declare the native callbacks")
# The Java helper class whose static methods the native side calls.
set(VELMORA_JAVA_HELPER_CLASS "${VELMORA_JAVA_PACKAGE}/AppHelper" CACHE STRING
    "Class path of the Java helper class")

# The base URL of the game's web service (http or https), applied at launch when the platform
# has set none (the desktop host sets its own). Empty: the game sends no request to the service.
set(VELMORA_SERVICE_BASE_URL "" CACHE STRING "Base URL of the game's web service (http or https)")
if(NOT VELMORA_SERVICE_BASE_URL STREQUAL "" AND
   NOT VELMORA_SERVICE_BASE_URL MATCHES "^[Hh][Tt][Tt][Pp][Ss]?://[A-Za-z0-9._~:/@%+-]+$")
  message(FATAL_ERROR "VELMORA_SERVICE_BASE_URL must be empty or an http(s) URL of letters, "
                      "digits and ._~:/@%+- (got \"${VELMORA_SERVICE_BASE_URL}\")")
endif()

# JNI name mangling: "_" becomes "_1", then "/" becomes "_".
string(REPLACE "_" "_1" _jni_package "${VELMORA_JAVA_PACKAGE}")
string(REPLACE "/" "_" _jni_package "${_jni_package}")
set(VELMORA_JNI_PREFIX "Java_${_jni_package}_")
string(REPLACE "/" "." VELMORA_JAVA_PACKAGE_DOTS "${VELMORA_JAVA_PACKAGE}")

# jni_export_definitions(target): lets the target's sources name native callbacks with
# ENG_JNI_FUNCTION (engine/java/JniExport.h).
function(jni_export_definitions target)
  target_compile_definitions(${target} PRIVATE ENG_JNI_PREFIX=${VELMORA_JNI_PREFIX})
endfunction()

# velmora_jni_library(name ARCHIVES lib... [SOURCES src...] [EXPORTS pattern...])
# A shared library for System.load / System.loadLibrary: every object of the ARCHIVES goes in
# (whole archive, so JNI_OnLoad and the Java_ callbacks are kept although nothing references
# them), and only JNI_OnLoad, JNI_OnUnload and Java_* (plus EXPORTS) are exported.
function(velmora_jni_library name)
  cmake_parse_arguments(ARG "" "" "ARCHIVES;SOURCES;EXPORTS" ${ARGN})
  set(_sources ${ARG_SOURCES})
  if(NOT _sources)
    set(_stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_library.cpp)
    file(WRITE ${_stub} "// Everything comes from the whole archives.\n")
    set(_sources ${_stub})
  endif()
  add_library(${name} SHARED ${_sources})
  set(_semi ";")
  set(_globals "")
  foreach(pattern JNI_OnLoad JNI_OnUnload Java_* ${ARG_EXPORTS})
    string(APPEND _globals "${pattern}${_semi} ")
  endforeach()
  set(_script ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  file(WRITE ${_script} "{ global: ${_globals}local: *${_semi} };\n")
  set(_whole "")
  foreach(lib ${ARG_ARCHIVES})
    list(APPEND _whole "$<TARGET_FILE:${lib}>")
  endforeach()
  # The archives once as whole archives, then as targets for their usage requirements.
  target_link_libraries(${name} PRIVATE "-Wl,--whole-archive" ${_whole} "-Wl,--no-whole-archive"
                                        ${ARG_ARCHIVES})
  target_link_options(${name} PRIVATE "-Wl,--version-script=${_script}" "-Wl,--no-undefined")
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${_script})
  jni_export_definitions(${name})
endfunction()
