#include "cli/DecodeArguments.h"

#include <optional>

const char kDecodeUsage[] =
    "Usage: vornak-decode [--format auto|kiss|satnogs] [-o FILE] FILE...\n"
    "       vornak-decode --hex HEX...\n"
    "Decodes VORNAK beacon frames and writes them as a semicolon-separated table.\n"
    "\n"
    "  FILE...          KISS logs or SatNOGS exports, read in the order given\n"
    "  --format FORMAT  auto (the default): files named *.csv are SatNOGS exports, all\n"
    "                   others KISS logs; kiss or satnogs: every file is of that kind\n"
    "  -o FILE          write the table to FILE instead of standard output\n"
    "  --hex HEX...     each HEX is one 58-byte beacon frame as 116 hexadecimal digits\n"
    "  --help           show this help\n"
    "  --version        show the version\n";

namespace {

std::optional<InputFormat> formatNamed(const QString& name)
{
    if (name == QLatin1String("auto"))
        return InputFormat::Auto;
    if (name == QLatin1String("kiss"))
        return InputFormat::Kiss;
    if (name == QLatin1String("satnogs"))
        return InputFormat::Satnogs;
    return std::nullopt;
}

DecodeArguments failed(DecodeArguments parsed, const QString& why)
{
    parsed.error = why;
    return parsed;
}

} // namespace

DecodeArguments ParseDecodeArguments(const QStringList& arguments)
{
    DecodeArguments parsed;
    if (arguments.contains(QStringLiteral("--help"))) {
        parsed.action = DecodeArguments::Action::Help;
        return parsed;
    }
    if (arguments.contains(QStringLiteral("--version"))) {
        parsed.action = DecodeArguments::Action::Version;
        return parsed;
    }
    if (!arguments.isEmpty() && arguments.front() == QLatin1String("--hex")) {
        parsed.action = DecodeArguments::Action::Hex;
        parsed.items = arguments.sliced(1);
        return parsed.items.isEmpty() ? failed(parsed, QStringLiteral("--hex needs at least one frame"))
                                      : parsed;
    }

    bool onlyFiles = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (onlyFiles || !argument.startsWith(u'-')) {
            parsed.items.append(argument);
        } else if (argument == QLatin1String("--")) {
            onlyFiles = true;
        } else if (argument == QLatin1String("-o") || argument == QLatin1String("--format")) {
            if (i + 1 == arguments.size() || arguments[i + 1].isEmpty())
                return failed(parsed, argument + QStringLiteral(" needs a value"));
            const QString& value = arguments[++i];
            if (argument == QLatin1String("-o")) {
                parsed.outputPath = value;
            } else if (const auto format = formatNamed(value)) {
                parsed.format = *format;
            } else {
                return failed(parsed, QStringLiteral("unknown format: ") + value);
            }
        } else if (argument == QLatin1String("--hex")) {
            return failed(parsed, QStringLiteral("--hex cannot be mixed with files"));
        } else {
            return failed(parsed, QStringLiteral("unknown option: ") + argument);
        }
    }
    if (parsed.items.isEmpty())
        return failed(parsed, QStringLiteral("no input files"));
    return parsed;
}
