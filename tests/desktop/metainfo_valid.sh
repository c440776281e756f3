#!/usr/bin/env bash
# The AppStream data passes appstreamcli's strict validation, which fails on
# warnings and infos as well. AppStream before 1.0 does not know <developer>,
# the element 1.0 asks for in place of <developer_name>: there, its note that
# the tag is unknown is the one allowed. The pedantic hint
# "cid-contains-uppercase-letter" is the reverse-DNS id's capital Q, as
# desktop application ids are commonly written.
#   metainfo_valid.sh METAINFO_XML
set -euo pipefail
metainfo=$1

if report=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1); then
  exit 0
fi
echo "$report"
version=$(appstreamcli --version | sed -n 's/^AppStream version: *//p')
notes=$(grep -E '^[EWI]: ' <<<"$report" || true)
if [[ $version == 0.* && -n $notes ]] &&
   ! grep -vE '^I: [^ ]+ unknown-tag developer$' <<<"$notes" >/dev/null; then
  echo "AppStream $version does not know <developer> yet: accepted"
  exit 0
fi
exit 1
