-- The Ardour side of tools/daw-check.sh, run by ardour7-lua with the "None
-- (Dummy)" backend: no sound card, no display. The environment says what to
-- do (DAW_STEP):
--   create        a new session at DAW_BPM and DAW_METER with one track
--   bounce-new    Thrennox on the track with DAW_PARAMETERS, bounce, save
--   bounce-saved  the saved session as it is, bounce
-- A bounce prints the files it wrote, one "bounced PATH" line per channel.
io.stdout:setvbuf ("no")

local function env (name)
    local value = os.getenv (name)
    assert (value and value ~= "", "missing " .. name)
    return value
end

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy audio backend")
local dir, name, step = env ("DAW_SESSION_DIR"), env ("DAW_SESSION_NAME"), env ("DAW_STEP")

if step == "create" then
    assert (create_session (dir, name, tonumber (env ("DAW_SAMPLE_RATE"))), "could not create the session")

    local bpm = tonumber (env ("DAW_BPM"))
    local divisions, note = string.match (env ("DAW_METER"), "^(%d+)/(%d+)$")
    local map = Temporal.TempoMap.fetch_writable ()
    map:set_tempo (Temporal.Tempo (bpm, bpm, 4), Temporal.timepos_t (0))
    map:set_meter (Temporal.Meter (tonumber (divisions), tonumber (note)), Temporal.timepos_t (0))
    Temporal.TempoMap.update (map)

    local channels = tonumber (env ("DAW_CHANNELS"))
    Session:new_audio_track (channels, channels, nil, 1, "Pulse", ARDOUR.PresentationInfo.max_order,
                             ARDOUR.TrackMode.Normal, true)
    Session:save_state ("", false, false, false, false, false)
    close_session ()
    return
end

assert (load_session (dir, name), "could not open the session")
local track = Session:route_by_name ("Pulse"):to_track ()

if step == "bounce-new" then
    local plugin = ARDOUR.LuaAPI.new_plugin (Session, "Thrennox", ARDOUR.PluginType.VST3, "")
    assert (not plugin:isnil (), "Ardour does not know Thrennox.vst3")
    track:add_processor_by_index (plugin, 0, nil, true)

    -- Host parameter index = normalised value, as the host's own controls set them.
    for index, value in string.gmatch (env ("DAW_PARAMETERS"), "(%d+)=([^,]+)") do
        assert (ARDOUR.LuaAPI.set_processor_param (plugin, tonumber (index), tonumber (value)),
                "could not set parameter " .. index)
    end
elseif step ~= "bounce-saved" then
    error ("unknown step " .. step)
end

local region = track:bounce_range (0, tonumber (env ("DAW_LENGTH")), ARDOUR.InterThreadInfo (), track:main_outs (),
                                   false, env ("DAW_BOUNCE_NAME"))
assert (not region:isnil (), "the bounce failed")
local audio = region:to_audioregion ()
for c = 0, audio:n_channels () - 1 do
    print ("bounced " .. audio:source (c):to_filesource ():path ())
end

Session:save_state ("", false, false, false, false, false)
close_session ()
