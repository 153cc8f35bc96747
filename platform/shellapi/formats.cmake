# The formatting helpers: type names and icons, the system image lists, size and date text, and
# the file status query.
set(QUILLMERE_SHELLAPI_FORMAT_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/AutomationDates.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/AutomationStrings.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/DateText.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/DateTimePattern.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/EmblemIconEngine.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FileNameGlobs.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FileStatus.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FileTypes.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/LocaleNumberText.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SizeText.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SystemImageLists.cpp)
