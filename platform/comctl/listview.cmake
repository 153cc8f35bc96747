list(APPEND QUILLMERE_LISTVIEW_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/ListView.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ListViewControl.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ListViewSelection.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ListViewCustomDraw.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ListViewDrag.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ListItems.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ListKeyboard.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ListTypeAhead.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ListRows.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ListColumnSet.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ListResetBatch.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ListSelectionSync.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ListModel.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ListWidgets.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Header.cpp)
