#include "core/Telemetry.h"

// Texts is built from Locale, which is declared before it and so is initialized first.
Telemetry::Telemetry(LocaleText locale) : Locale(std::move(locale)), Texts(Locale) {}
