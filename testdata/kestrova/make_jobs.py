#!/usr/bin/env python3
"""Writes the job XML fixtures of the job reader's tests, in UTF-16 as the
hand controller's job filter writes them. Run from this folder."""

HEAD = '<?xml version="1.0" encoding="UTF-16"?>\n<!DOCTYPE Job SYSTEM "{dtd}">\n'


def job(records, dtd="PellionJob.1.dtd"):
    return (HEAD.format(dtd=dtd) + '<Job Created="2009-7-3 12:00:00" AutoPtId="1">\n<Chronology>\n'
            + "".join(records) + "</Chronology>\n</Job>\n")


SETTINGS = ('<GpsSettings Sequence="2" TimeStamp="2009-7-3 11:00:00" Receiver="1">'
            '<FileName>SITE0101</FileName><FileSize>1024</FileSize></GpsSettings>\n')
RECEIVER = '<GpsReceiver Sequence="3" TimeStamp="2009-7-3 11:00:00" Antenna="4" Settings="2"/>\n'
ANTENNA = ('<GpsAntenna Sequence="4" TimeStamp="2009-7-3 11:00:00" Receiver="3"><Make>Pellion</Make>'
           '<Model>PX1</Model><Radius>0.100</Radius><SlantOffset>0.000</SlantOffset>'
           '<VerticalOffset>0.000</VerticalOffset></GpsAntenna>\n')
HEIGHT = ('<GpsAntennaHeight Sequence="5" TimeStamp="2009-7-3 11:01:00" Antenna="4">'
          '<Height>1.2345</Height><Method Method="slant"/></GpsAntennaHeight>\n')
OFFSET = ('<GpsTimeOffset Sequence="6" TimeStamp="2009-7-3 11:02:00">'
          '<GpsTime>1538:471735</GpsTime><LocalTime>2009-7-3 11:02:00</LocalTime></GpsTimeOffset>\n')
POINT_GPS = ('<GpsPointObservation Sequence="7" TimeStamp="2009-7-3 11:05:00" Receiver="3" '
             'AntennaHeight="5" Settings="2"><PointId>MARK1</PointId>'
             '<Initialization Type="static"/><KnownPoint Type="known"/>'
             '<StartTime>1538:86400.5</StartTime><StopTime>1538:90000</StopTime>'
             '<Description>first &amp; only</Description></GpsPointObservation>\n')
POINT_LOCAL = ('<GpsPointObservation Sequence="8" TimeStamp="2009-7-3 11:30:00" Receiver="3" '
               'AntennaHeight="5" Settings="2" Note="9"><PointId>MARK2</PointId>'
               '<KnownPoint Type="revisit"/>'
               '<StartTime System="local">2009-7-3 11:02:15</StartTime></GpsPointObservation>\n')
NOTE = ('<Note Sequence="9" TimeStamp="2009-7-3 11:31:00" Owner="8"><Text>windy</Text></Note>\n')
DELETED = ('<GpsPointObservation Sequence="10" State="deleted" TimeStamp="2009-7-3 11:40:00" '
           'Receiver="3" AntennaHeight="5" Settings="2"><PointId>GONE</PointId>'
           '<StartTime>1538:95000</StartTime></GpsPointObservation>\n')
OTHER_SETTINGS = SETTINGS.replace('Sequence="2"', 'Sequence="2"').replace("SITE0101", "SITE0101")

FILES = {
    "jobs/site.stx": job([SETTINGS, RECEIVER, ANTENNA, HEIGHT, OFFSET, POINT_GPS, POINT_LOCAL, NOTE, DELETED]),
    # Mentions the same data file; the static job is read first.
    "jobs/later.kix": job([SETTINGS, RECEIVER, ANTENNA, HEIGHT,
                           POINT_GPS.replace("MARK1", "KINEMATIC")]),
    # Found through the search folders whatever the system identifier says.
    "remote/site.stx": job([SETTINGS, RECEIVER, ANTENNA, HEIGHT, POINT_GPS],
                           dtd="http://example.invalid/dtd/PellionJob.1.dtd"),
    "bad/malformed.stx": job([SETTINGS, RECEIVER, ANTENNA, HEIGHT, POINT_GPS]).replace(
        "</GpsAntennaHeight>", "</GpsAntenna>", 1),
    "bad/invalid.stx": job([SETTINGS, RECEIVER, ANTENNA, HEIGHT.replace('"slant"', '"sideways"'),
                            POINT_GPS]),
    "bad/otherdtd.stx": job([SETTINGS, POINT_GPS], dtd="Unknown.dtd"),
}

if __name__ == "__main__":
    import os
    for name, text in FILES.items():
        os.makedirs(os.path.dirname(name), exist_ok=True)
        with open(name, "w", encoding="utf-16") as f:
            f.write(text)
