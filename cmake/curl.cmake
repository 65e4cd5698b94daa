# URL inputs (http:// and ftp://) are downloaded with libcurl.
find_package(CURL REQUIRED)
target_link_libraries(quarvel_input PUBLIC CURL::libcurl)
