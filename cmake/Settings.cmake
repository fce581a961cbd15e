# Deployment settings, fixed when the program is built; nothing is read at run time.
set(TAVRO_PORTAL_ORIGIN "https://portal.tavro.example" CACHE STRING "Origin (scheme://host[:port]) of the portal web application")
set(TAVRO_PORTAL_DOMAIN "tavro.example" CACHE STRING "Domain whose host and subdomains count as the portal's own")
set(TAVRO_SIBLING_ORIGIN "https://tavro-hub.example" CACHE STRING "Origin whose pages may use the shell's built-in facilities")

# An origin is a scheme, "://", a host and an optional port, and nothing else.
set(_origin_re "^https?://([A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*|\\[[0-9A-Fa-f:.]+\\])(:[0-9]+)?$")
if(NOT TAVRO_PORTAL_ORIGIN MATCHES "${_origin_re}")
  message(FATAL_ERROR "TAVRO_PORTAL_ORIGIN='${TAVRO_PORTAL_ORIGIN}' is not an absolute http(s) origin "
                      "such as https://portal.example.com (no path, query or trailing slash)")
endif()
if(NOT TAVRO_SIBLING_ORIGIN MATCHES "${_origin_re}")
  message(FATAL_ERROR "TAVRO_SIBLING_ORIGIN='${TAVRO_SIBLING_ORIGIN}' is not an absolute http(s) origin")
endif()
if(NOT TAVRO_PORTAL_DOMAIN MATCHES "^[A-Za-z0-9.-]+$")
  message(FATAL_ERROR "TAVRO_PORTAL_DOMAIN='${TAVRO_PORTAL_DOMAIN}' is not a host name")
endif()

set(TAVRO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/settings.h.in ${TAVRO_GENERATED_DIR}/tavro/settings.h @ONLY)
