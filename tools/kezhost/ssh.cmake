# libssh for the SSH service (sshservice.cpp).
pkg_check_modules(KEZHOST_LIBSSH REQUIRED IMPORTED_TARGET GLOBAL libssh)
target_link_libraries(kezhost_lib PUBLIC PkgConfig::KEZHOST_LIBSSH)
