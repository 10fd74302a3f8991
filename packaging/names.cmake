# What names the game, its home and its licence, in one place: the Linux
# packaging and the Windows zip both read it.
set(ZELVANOR_APP_ID "org.zelvanor.Zelvanor" CACHE STRING "Reverse-DNS id of the desktop entry and metainfo")
set(ZELVANOR_HOMEPAGE "https://zelvanor.org/" CACHE STRING "Home page; the screenshots are under its screenshots/")
set(ZELVANOR_CONTACT "zelvanor@zelvanor.org" CACHE STRING "Address of the package's maintainers")
set(ZELVANOR_LICENSE "LicenseRef-Zelvanor" CACHE STRING "SPDX name of the game's licence")
set(ZELVANOR_RELEASE_DATE "2026-12-16")
