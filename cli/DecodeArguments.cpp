/*
 * Turns the decoder's command line into a DecodeArguments. ParseDecodeArguments first lets --help,
 * --version and a leading --hex end parsing at once, then walks the rest, collecting files,
 * switches and valued options. takesValue decides that a valued option consumes the next argument,
 * and apply stores and checks that value. Once every argument is read, archiveProblem judges how
 * the action and options combine, and the checks after it cover decoding files and following a
 * server. Every failure returns the arguments read so far, with error set to the reason through
 * failed.
 */
#include "cli/DecodeArguments.h"

#include <optional>

#include "archive/ArchiveTime.h"
#include "config/Settings.h"

// Shown by --help. Its limits for --wait and --days are written out here, while the parser checks
// DecodeArguments::LONGEST_WAIT_SECONDS and MOST_PASS_DAYS, and validValues quotes those constants
// in its errors; a change to either constant leaves this text to be changed by hand.
const char DECODE_USAGE[] =
    "Usage: vornak-decode [--format auto|kiss|satnogs] [--output-format csv|jsonl] [-o FILE] FILE...\n"
    "       vornak-decode --connect HOST:PORT [--daily-log DIR] [--once] [--share] [--config FILE]\n"
    "                     [--output-format csv|jsonl] [-o FILE]\n"
    "       vornak-decode --station FILE [--daily-log DIR] [--output-format csv|jsonl] [-o FILE]\n"
    "       vornak-decode --share [--config FILE] [--wait SECONDS] FILE...\n"
    "       vornak-decode --hex HEX...\n"
    "       vornak-decode --from-archive TARGET [--since TIME] [--until TIME] [--output-format csv|jsonl] [-o FILE]\n"
    "       vornak-decode --sync-archive --archive TARGET\n"
    "       vornak-decode --fetch-satnogs --archive TARGET [--since TIME] [--until TIME] [--config FILE]\n"
    "       vornak-decode --recheck-limits --archive TARGET [--limits FILE]\n"
    "       vornak-decode --passes --tle FILE|--archive TARGET [--since TIME] [--days N] [--config FILE]\n"
    "                     [--output-format csv|jsonl] [-o FILE]\n"
    "       vornak-decode --tle FILE --archive TARGET\n"
    "       vornak-decode --fetch-tle --archive TARGET [--config FILE]\n"
    "       vornak-decode --update-orbit --archive TARGET [--tle FILE] [--config FILE]\n"
    "Decoding, following and reading the archive also take [--limits FILE] [--alarms FILE|-] [--fail-on-alarm],\n"
    "[--tle FILE] and [--mqtt URL].\n"
    "Decodes VORNAK beacon frames and writes them as a semicolon-separated table or as JSON Lines.\n"
    "\n"
    "  FILE...              KISS logs or SatNOGS exports, read in the order given; - reads\n"
    "                       standard input (a KISS stream unless --format satnogs)\n"
    "  --format FORMAT      auto (the default): files named *.csv are SatNOGS exports, all\n"
    "                       others KISS logs; kiss or satnogs: every file is of that kind\n"
    "  --output-format OUT  csv (the default) or jsonl: one JSON object per record and line\n"
    "  -o FILE              write to FILE instead of standard output: whole at the end when\n"
    "                       decoding files (a device or FIFO such as /dev/stderr as it goes),\n"
    "                       appended to as records arrive with --connect\n"
    "  --connect HOST:PORT  follow a KISS TCP server, decoding every beacon as it arrives and\n"
    "                       connecting again after a drop (1, 2, 4 ... s, at most 60 s apart)\n"
    "  --daily-log DIR      with --connect: append every beacon to DIR/yyyy-MM-dd_vornak.kss\n"
    "  --once               with --connect: end at the first drop, with status 1\n"
    "  --station FILE       run as the station FILE (conf.ini's keys) says: --connect to its\n"
    "                       TCP_SERVER:TCP_PORT with --config FILE and, unless ARCHIVE=NO,\n"
    "                       --archive with its ARCHIVE (YES: the program's own archive)\n"
    "  --share              share every decoded beacon with the SiDS server of the station's\n"
    "                       settings (SIDS_URL, CALLSIGN, LATITUDE, LONGITUDE, NORAD_ID); with\n"
    "                       --connect also when the --config file says SHARE=YES; frames\n"
    "                       from files go with the reception time the files give\n"
    "  --config FILE        the conf.ini with those settings (default: the program's own)\n"
    "  --wait SECONDS       with --share and files: end when every frame is shared, or after\n"
    "                       SECONDS (default 60, at most 31536000: 365 days) with status 3,\n"
    "                       the rest kept for the next run\n"
    "  --archive TARGET     with files or --connect: keep every decoded beacon in the archive\n"
    "                       TARGET, a SQLite file or a postgresql:// URI; the table still goes\n"
    "                       to standard output or -o\n"
    "  --from-archive TARGET  write the archived frames, each at its first reception, in the\n"
    "                       order of their reception times\n"
    "  --since TIME         with --from-archive or --fetch-satnogs: from TIME on\n"
    "                       (YYYY-MM-DD[ HH:MM[:SS[.sss]]] or ISO 8601, UTC unless it has an offset)\n"
    "  --until TIME         with --from-archive or --fetch-satnogs: before TIME\n"
    "  --fetch-satnogs      fetch VORNAK's frames (NORAD_ID) from the SatNOGS DB (SATNOGS_DB_URL)\n"
    "                       into the archive TARGET, with the token of the environment variable\n"
    "                       SATNOGS_DB_TOKEN or else conf.ini's SATNOGS_TOKEN; without --since\n"
    "                       from an hour before the newest frame already fetched that is not\n"
    "                       dated after now (status 1 when the fetch stopped or a page was\n"
    "                       skipped, what came being kept); then VORNAK's element sets, as\n"
    "                       --fetch-tle fetches them\n"
    "  --sync-archive       copy what waits in the local archive for the team archive TARGET\n"
    "                       (status 3 while it cannot be reached)\n"
    "  --limits FILE        the limits file (default: conf.ini's LIMITS, or vornak-limits.ini\n"
    "                       beside conf.ini, made with the defaults where there is none)\n"
    "  --alarms FILE        write every alarm's start, worsening and end, and every event, as\n"
    "                       a JSON object a line to FILE (- for standard error); with\n"
    "                       --connect as each frame arrives\n"
    "  --fail-on-alarm      end with status 4 when a red alarm started\n"
    "  --recheck-limits     judge every frame of the archive TARGET again, in the order of\n"
    "                       reception, and replace its alarms and events\n"
    "  --passes             list the passes over the station of conf.ini (LATITUDE, LONGITUDE,\n"
    "                       ALTITUDE in metres, MIN_ELEVATION in degrees) from --since (or now)\n"
    "                       for --days days (1 to 366, default 1), from the element sets of --tle\n"
    "                       and of the archive TARGET\n"
    "  --tle FILE           two- or three-line element sets of VORNAK: with --archive alone, kept\n"
    "                       in the archive; decoding or reading, JSON Lines records then tell\n"
    "                       where the satellite was (\"orbit\"), and with --archive the sets are\n"
    "                       kept there first (the archive's own sets are used too)\n"
    "  --fetch-tle          fetch VORNAK's element sets from the SatNOGS DB's tle/ endpoint beside\n"
    "                       SATNOGS_DB_URL into the archive TARGET, placing again the receptions\n"
    "                       nearest to a new set\n"
    "  --update-orbit       place every reception of the archive TARGET again from its element\n"
    "                       sets (after --tle FILE's are kept there): where the satellite was,\n"
    "                       sunlit or not, and how the receiving station saw it\n"
    "  --mqtt URL           publish every record and alarm to the MQTT broker URL,\n"
    "                       mqtt://[USER[:PASSWORD]@]HOST[:PORT][/PREFIX] or mqtts:// (TLS):\n"
    "                       PREFIX/telemetry, PREFIX/state (retained), PREFIX/alarm (with\n"
    "                       limits), PREFIX/status; with --connect also conf.ini's MQTT\n"
    "  --hex HEX...         each HEX is one 58-byte beacon frame as 116 hexadecimal digits\n"
    "  --help               show this help\n"
    "  --version            show the version\n";

namespace {

// Matches the --format names exactly, case and all; "auto" maps to ByName, where the usage reads
// files named *.csv as SatNOGS exports. Any other text gives nullopt, which apply turns into an
// error.
std::optional<ImportFormat> formatNamed(const QString& name)
{
    if (name == QLatin1String("auto"))
        return ImportFormat::ByName;
    if (name == QLatin1String("kiss"))
        return ImportFormat::Kiss;
    if (name == QLatin1String("satnogs"))
        return ImportFormat::Satnogs;
    return std::nullopt;
}

// The same for --output-format: "csv" or "jsonl", nothing else.
std::optional<RecordFormat> outputNamed(const QString& name)
{
    if (name == QLatin1String("csv"))
        return RecordFormat::Csv;
    if (name == QLatin1String("jsonl"))
        return RecordFormat::JsonLines;
    return std::nullopt;
}

// Takes the arguments by value, so each early return hands back what was read up to the failure,
// with the reason attached.
DecodeArguments failed(DecodeArguments parsed, const QString& why)
{
    parsed.error = why;
    return parsed;
}

// HOST:PORT, the port the text after the last ":" (so an IPv6 address in brackets works).
bool readServer(DecodeArguments& parsed, const QString& value)
{
    // Splitting at the last colon keeps the colons of an IPv6 address in the host. No colon (-1)
    // or a colon at index 0 (":8001") is refused at once; for "[::1]:8001" the colon is at 5, the
    // host "[::1]" loses its brackets to become "::1", and the port text is "8001".
    const qsizetype colon = value.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString host = value.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    const std::optional<quint16> port = PortNumber(value.mid(colon + 1));
    // Checked after the brackets are stripped, so "[]:8001" fails too; host and port are written
    // only when both are good.
    if (!port || host.isEmpty())
        return false;
    parsed.host = host;
    parsed.port = *port;
    return true;
}

bool takesValue(const QString& argument)
{
    // Every option listed here consumes the next argument; an option that takes a value but is
    // missing from this list falls through to "unknown option" in the parser.
    for (const char* option : {"-o", "--format", "--output-format", "--connect", "--daily-log", "--config", "--wait",
                               "--archive", "--from-archive", "--since", "--until", "--limits", "--alarms", "--tle", "--days", "--mqtt"}) {
        if (argument == QLatin1String(option))
            return true;
    }
    return false;
}

// What an option takes, where the usage does not make it plain.
QString validValues(const QString& option)
{
    // These texts go after the value in the "not a valid value" message; every other option gets
    // nothing added.
    if (option == QLatin1String("--wait"))
        return QStringLiteral(" (0 to %1 seconds: 365 days)").arg(DecodeArguments::LONGEST_WAIT_SECONDS);
    if (option == QLatin1String("--days"))
        return QStringLiteral(" (1 to %1)").arg(DecodeArguments::MOST_PASS_DAYS);
    if (option == QLatin1String("--since") || option == QLatin1String("--until"))
        return QStringLiteral(" (YYYY-MM-DD[ HH:MM[:SS[.sss]]] or ISO 8601)");
    return {};
}

// A whole number from `low` to `high`, into `number`.
bool wholeWithin(const QString& value, int low, int high, int& number)
{
    // toInt refuses text such as "1.5" or "60s"; a number that parses is still refused outside low
    // to high, so --days 0 fails. number is written even when refused, and the parse then ends
    // with an error.
    bool ok = false;
    number = value.toInt(&ok);
    return ok && number >= low && number <= high;
}

// The value of an option that takes one; false when it is not valid.
bool apply(DecodeArguments& parsed, const QString& option, const QString& value)
{
    // Options that take any text (paths, URLs) return true; the ones whose value is checked return
    // that check's result.
    if (option == QLatin1String("-o")) {
        parsed.outputPath = value;
    } else if (option == QLatin1String("--format")) {
        const auto format = formatNamed(value);
        // value_or keeps the format already set when the name is unknown, and the false return
        // then ends the parse.
        parsed.format = format.value_or(parsed.format);
        return format.has_value();
    } else if (option == QLatin1String("--output-format")) {
        const auto output = outputNamed(value);
        parsed.output = output.value_or(parsed.output);
        return output.has_value();
    } else if (option == QLatin1String("--connect")) {
        // The action is set before the address is read, so a bad HOST:PORT still leaves Connect in
        // the failed result.
        parsed.action = DecodeArguments::Action::Connect;
        return readServer(parsed, value);
    } else if (option == QLatin1String("--config")) {
        parsed.configPath = value;
    } else if (option == QLatin1String("--wait")) {
        return wholeWithin(value, 0, DecodeArguments::LONGEST_WAIT_SECONDS, parsed.waitSeconds);
    } else if (option == QLatin1String("--archive")) {
        parsed.archive = value;
    } else if (option == QLatin1String("--from-archive")) {
        parsed.action = DecodeArguments::Action::FromArchive;
        parsed.fromArchive = value;
    } else if (option == QLatin1String("--since") || option == QLatin1String("--until")) {
        // An unreadable time stores nullopt, clearing any earlier value of the same option, and
        // fails.
        const std::optional<qint64> instant = TimeArgumentMs(value);
        (option == QLatin1String("--since") ? parsed.sinceMs : parsed.untilMs) = instant;
        return instant.has_value();
    } else if (option == QLatin1String("--limits")) {
        parsed.limitsPath = value;
    } else if (option == QLatin1String("--alarms")) {
        parsed.alarmsPath = value;
    } else if (option == QLatin1String("--tle")) {
        parsed.tlePath = value;
    } else if (option == QLatin1String("--days")) {
        return wholeWithin(value, 1, DecodeArguments::MOST_PASS_DAYS, parsed.days);
    } else if (option == QLatin1String("--mqtt")) {
        parsed.mqttUrl = value;
    } else {
        // Of the options in takesValue, only --daily-log is left to reach here; a new valued
        // option needs its own branch above, or its value would be taken as the daily log folder.
        parsed.dailyLogFolder = value;
    }
    return true;
}

// Why the archive's options cannot go together as given; empty when they can.
QString archiveProblem(const DecodeArguments& parsed)
{
    using Action = DecodeArguments::Action;
    // ranged means any time bound was given. backwards also counts equal bounds, so --since T
    // --until T is refused. plain means no files, no --share, no -o and Judges() false.
    const bool ranged = parsed.sinceMs || parsed.untilMs;
    const bool backwards = parsed.sinceMs && parsed.untilMs && *parsed.untilMs <= *parsed.sinceMs;
    const bool plain = parsed.items.isEmpty() && !parsed.share && !parsed.Judges() && parsed.outputPath.isEmpty();
    if (parsed.action == Action::FetchSatnogs) {
        if (parsed.archive.isEmpty() || !parsed.items.isEmpty() || parsed.share || parsed.Judges() || !parsed.tlePath.isEmpty())
            return QStringLiteral("--fetch-satnogs takes --archive TARGET, and cannot be mixed with files, --share, --tle or limits");
        return backwards ? QStringLiteral("--until must be later than --since") : QString();
    }
    if (parsed.action == Action::Passes) {
        // --passes accepts --since but refuses --until, its span being --days long; it needs
        // element sets from --tle or from the archive.
        if ((parsed.tlePath.isEmpty() && parsed.archive.isEmpty()) || parsed.untilMs || !parsed.items.isEmpty() || parsed.share
            || parsed.Judges())
            return QStringLiteral("--passes takes --tle FILE or --archive TARGET, and --since, --days, --config, --output-format and -o");
        return {};
    }
    // --passes has already returned above, so a count other than 1 here came with another action;
    // an explicit --days 1 goes unnoticed, as it equals the default of the usage.
    if (parsed.days != 1)
        return QStringLiteral("--days goes with --passes");
    const bool decoding = parsed.action == Action::Files || parsed.action == Action::Connect || parsed.action == Action::FromArchive;
    // decoding covers the actions whose records --mqtt can publish: files, --connect and
    // --from-archive.
    if (!parsed.mqttUrl.isEmpty() && !decoding)
        return QStringLiteral("--mqtt goes with files, --connect and --from-archive");
    if (parsed.action == Action::FetchTle || parsed.action == Action::UpdateOrbit) {
        const bool fetching = parsed.action == Action::FetchTle;
        // --update-orbit may take --tle FILE, whose sets are kept before the receptions are placed
        // again; --fetch-tle refuses it. Both refuse time bounds, and through plain every file,
        // sharing or output option.
        if (parsed.archive.isEmpty() || !plain || ranged || (fetching && !parsed.tlePath.isEmpty()))
            return fetching ? QStringLiteral("--fetch-tle takes --archive TARGET and --config, nothing else")
                            : QStringLiteral("--update-orbit takes --archive TARGET, --tle FILE and --config, nothing else");
        return {};
    }
    if (parsed.action == Action::FromArchive) {
        // --from-archive reads its own target, so a second one through --archive is refused.
        if (!parsed.items.isEmpty() || parsed.share || !parsed.archive.isEmpty())
            return QStringLiteral("--from-archive cannot be mixed with files, --share or --archive");
        if (backwards)
            return QStringLiteral("--until must be later than --since");
        return {};
    }
    // Any action reaching here has no use for time bounds: --fetch-satnogs, --passes and
    // --from-archive have all returned above.
    if (ranged)
        return QStringLiteral("--since and --until go with --from-archive or --fetch-satnogs");
    if ((parsed.action == Action::SyncArchive || parsed.action == Action::RecheckLimits) && !parsed.tlePath.isEmpty())
        return QStringLiteral("--tle cannot go with --sync-archive or --recheck-limits");
    // --sync-archive and --recheck-limits both need --archive; --recheck-limits may keep --limits
    // but not --alarms or --fail-on-alarm.
    if (parsed.action == Action::SyncArchive)
        return parsed.archive.isEmpty() || !parsed.items.isEmpty() || parsed.share || parsed.Judges()
            ? QStringLiteral("--sync-archive takes --archive TARGET and nothing else")
            : QString();
    if (parsed.action == Action::RecheckLimits)
        return parsed.archive.isEmpty() || !parsed.items.isEmpty() || parsed.share || !parsed.alarmsPath.isEmpty() || parsed.failOnAlarm
            ? QStringLiteral("--recheck-limits takes --archive TARGET and --limits FILE, nothing else")
            : QString();
    // Decoding files and --connect reach here and are checked further by ParseDecodeArguments.
    return {};
}

} // namespace

DecodeArguments ParseDecodeArguments(const QStringList& arguments)
{
    DecodeArguments parsed;
    // --help and --version win wherever they stand, even among unknown options or bad values, and
    // --help wins over --version.
    if (arguments.contains(QStringLiteral("--help"))) {
        parsed.action = DecodeArguments::Action::Help;
        return parsed;
    }
    if (arguments.contains(QStringLiteral("--version"))) {
        parsed.action = DecodeArguments::Action::Version;
        return parsed;
    }
    // --hex counts only as the first argument; every later argument is then a frame, even one
    // starting with '-', and none is checked here.
    if (!arguments.isEmpty() && arguments.front() == QLatin1String("--hex")) {
        parsed.action = DecodeArguments::Action::Hex;
        parsed.items = arguments.sliced(1);
        return parsed.items.isEmpty() ? failed(parsed, QStringLiteral("--hex needs at least one frame"))
                                      : parsed;
    }

    // Set by "--": from then on every argument is a file, so a file named "-x" can be given.
    bool onlyFiles = false;
    // Action switches overwrite each other, so in "--passes --sync-archive" the last wins;
    // --connect and --from-archive in apply do the same.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The standard-input name is tested before the leading '-' so that it is taken as a file;
        // any argument without a leading '-' is a file too.
        if (onlyFiles || argument == STANDARD_INPUT || !argument.startsWith(u'-')) {
            parsed.items.append(argument);
        } else if (argument == QLatin1String("--")) {
            onlyFiles = true;
        } else if (argument == QLatin1String("--once")) {
            parsed.once = true;
        } else if (argument == QLatin1String("--share")) {
            parsed.share = true;
        } else if (argument == QLatin1String("--sync-archive")) {
            parsed.action = DecodeArguments::Action::SyncArchive;
        } else if (argument == QLatin1String("--fetch-satnogs")) {
            parsed.action = DecodeArguments::Action::FetchSatnogs;
        } else if (argument == QLatin1String("--recheck-limits")) {
            parsed.action = DecodeArguments::Action::RecheckLimits;
        } else if (argument == QLatin1String("--passes")) {
            parsed.action = DecodeArguments::Action::Passes;
        } else if (argument == QLatin1String("--fetch-tle")) {
            parsed.action = DecodeArguments::Action::FetchTle;
        } else if (argument == QLatin1String("--update-orbit")) {
            parsed.action = DecodeArguments::Action::UpdateOrbit;
        } else if (argument == QLatin1String("--fail-on-alarm")) {
            parsed.failOnAlarm = true;
        } else if (takesValue(argument)) {
            // A missing or empty next argument is refused before apply sees it, so apply never
            // gets an empty value.
            if (i + 1 == arguments.size() || arguments[i + 1].isEmpty())
                return failed(parsed, argument + QStringLiteral(" needs a value"));
            // ++i consumes the value, so the message quotes arguments[i], the value itself, and
            // the loop goes on after it.
            if (!apply(parsed, argument, arguments[++i]))
                return failed(parsed, QStringLiteral("not a valid value for ") + argument + QStringLiteral(": ") + arguments[i]
                                          + validValues(argument));
        } else if (argument == QLatin1String("--hex")) {
            // A --hex anywhere but first ends the parse.
            return failed(parsed, QStringLiteral("--hex cannot be mixed with files"));
        } else {
            return failed(parsed, QStringLiteral("unknown option: ") + argument);
        }
    }
    // archiveProblem runs before the checks below, so its message is the one given when both would
    // apply.
    if (const QString why = archiveProblem(parsed); !why.isEmpty())
        return failed(parsed, why);
    using Action = DecodeArguments::Action;
    // Every action other than decoding files or following a server is complete here.
    if (parsed.action != Action::Files && parsed.action != Action::Connect)
        return parsed;
    // The sets of a file kept in the archive, and nothing decoded.
    if (parsed.action == Action::Files && parsed.items.isEmpty() && !parsed.tlePath.isEmpty() && !parsed.archive.isEmpty()) {
        // With no files, --tle and --archive together only store the element sets; --share, -o or
        // Judges() true makes the combination an error.
        parsed.action = Action::StoreTle;
        return parsed.share || parsed.Judges() || !parsed.outputPath.isEmpty()
                   ? failed(parsed, QStringLiteral("--tle FILE --archive TARGET keeps the sets and takes nothing else"))
                   : parsed;
    }
    const bool following = parsed.action == Action::Connect;
    if (following && !parsed.items.isEmpty())
        return failed(parsed, QStringLiteral("--connect cannot be mixed with files"));
    if (!following && (parsed.once || !parsed.dailyLogFolder.isEmpty()))
        return failed(parsed, QStringLiteral("--daily-log and --once go with --connect"));
    // Decoding files with no file named is refused; --connect needs none.
    if (!following && parsed.items.isEmpty())
        return failed(parsed, QStringLiteral("no input files"));
    // Standard input can be read only once, so "vornak-decode - -" is refused; one "-" among files
    // is fine.
    if (parsed.items.count(STANDARD_INPUT) > 1)
        return failed(parsed, QStringLiteral("standard input (-) can be read only once"));
    return parsed;
}
