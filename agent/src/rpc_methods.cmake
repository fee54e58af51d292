# The console's JSON-RPC methods, compiled into vltagent with the dispatcher.
list(APPEND RPC_METHOD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RpcParams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiscoveryMethods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InventoryMethods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatisticsMethods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiagnosticsMethods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PortDataMethods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingMethods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IoProfileMethods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResetMethods.cpp)
